// SPDX-License-Identifier: GPL-2.0-or-later
// A draft under a hidden name (the form of os.h's IsHiddenDraftName), for a
// system or a file system that cannot hold a file without a name: made,
// published and given up by the same steps on every platform, over the few
// that each one gives (making a file under exactly a name, and a further
// name that never replaces a file).
#ifndef TOVAN_OS_HIDDEN_DRAFT_H_
#define TOVAN_OS_HIDDEN_DRAFT_H_

#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "os/os.h"

namespace tovan {

// Makes the file `path` names, new, under exactly that name (a directory of
// it in another case is not this one); refuses as Os::OpenDraft does.
using CreateExactly = std::function<std::unique_ptr<OsFile>(const std::string& path, Where where)>;
// Gives the existing file `from` the further name `to`, or false when `to`
// exists already; never replaces a file. Where the file system has no
// links it may move the file instead, `from` then gone.
using LinkNoReplace =
    std::function<bool(const std::string& from, const std::string& to, Where where)>;

// A new draft in the directory `prefix` names, under a name no tosser reads
// and the numbering scan skips (it has no message extension and starts with
// a dot), unique to the process `process` and to this draft. `os` removes
// the hidden name once the draft is published, or when it goes unpublished.
std::unique_ptr<OsDraft> OpenHiddenDraft(Os& os, const std::string& prefix, long process,
                                         const CreateExactly& create, LinkNoReplace link,
                                         Where where);

}  // namespace tovan

#endif  // TOVAN_OS_HIDDEN_DRAFT_H_
