// SPDX-License-Identifier: GPL-2.0-or-later
// The hidden draft's steps, the same on every platform.
#include "os/hidden_draft.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace tovan {

namespace {

class HiddenDraft final : public OsDraft {
 public:
  HiddenDraft(Os& os, std::unique_ptr<OsFile> file, std::string hiddenPath, LinkNoReplace link)
      : os_(os), file_(std::move(file)), hiddenPath_(std::move(hiddenPath)), link_(std::move(link)) {}
  ~HiddenDraft() override {
    file_.reset();
    if (hiddenPath_.empty()) return;
    try {
      os_.Remove(hiddenPath_, Where::current());
    } catch (const RunError&) {
    }
  }
  HiddenDraft(const HiddenDraft&) = delete;
  HiddenDraft& operator=(const HiddenDraft&) = delete;

  OsFile& File() override { return *file_; }
  const std::string& HiddenPath() const override { return hiddenPath_; }

  bool Publish(const std::string& path, Where where) override {
    if (!link_(hiddenPath_, path, where)) return false;
    // Where the file system has no links the link was a move, and the hidden
    // name is already gone: that is the one refusal expected here.
    const std::string hidden = std::move(hiddenPath_);
    hiddenPath_.clear();
    try {
      os_.Remove(hidden, where);
    } catch (const RunError& error) {
      if (error.number() != kFileNotFound) throw;
    }
    return true;
  }

 private:
  Os& os_;
  std::unique_ptr<OsFile> file_;
  std::string hiddenPath_;
  LinkNoReplace link_;
};

}  // namespace

std::unique_ptr<OsDraft> OpenHiddenDraft(Os& os, const std::string& prefix, long process,
                                         const CreateExactly& create, LinkNoReplace link,
                                         Where where) {
  // The numbers joined by "-": the process, the moment (a steady count) and
  // the draft's number in the process.
  static int sequence = 0;
  ++sequence;
  std::string path = prefix + kHiddenDraftStart + std::to_string(process) + "-" +
                     std::to_string(os.SteadyMilliseconds()) + "-" + std::to_string(sequence) +
                     kHiddenDraftEnd;
  std::unique_ptr<OsFile> file = create(path, where);
  return std::make_unique<HiddenDraft>(os, std::move(file), std::move(path), std::move(link));
}

}  // namespace tovan
