// SPDX-License-Identifier: GPL-2.0-or-later
// The template loader over an arbitrary TOVAN.CFG and the message texts of
// its three sections. Loading an existing file fails only for an age limit
// that is too long or not above 0, and then always; every section line is
// trimmed of blanks, and every text is whole CR LF lines ending in the three
// space lines that close it.
#include <cstdint>
#include <string>

#include "audit/templates.h"
#include "files/files.h"
#include "fuzz_support.h"

namespace {

using tovan::FuzzCheck;
using tovan::LineTable;
using tovan::Text;

void CheckSection(const LineTable& section) {
  for (int entry = 1; entry <= section.Size(); ++entry) {
    const Text& line = section.Entry(entry);
    FuzzCheck(line.empty() || (line.front() != ' ' && line.back() != ' '),
              "a section line kept a blank at one end");
    FuzzCheck(tovan::TrimBlanksAndTabs(line) != "::", "an end line was stored in a section");
  }
  // The text is the entries in order, each with CR LF and an empty one as
  // a space line, up to and including the third empty entry in a row.
  const Text text = tovan::BuildTemplateText(section);
  size_t at = 0;
  int emptyRun = 0;
  for (int entry = 1; emptyRun < 3; ++entry) {
    const Text& stored = section.Entry(entry);
    const Text piece = stored.empty() ? tovan::kSpaceLine : stored + "\r\n";
    FuzzCheck(text.compare(at, piece.size(), piece) == 0,
              "a template text line is not its section line");
    at += piece.size();
    emptyRun = stored.empty() ? emptyRun + 1 : 0;
  }
  FuzzCheck(at == text.size(), "a template text goes on after three empty lines");
}

}  // namespace

TOVAN_FUZZ_IN_PRIVATE_DIRECTORY()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  FaultOs os(TestSystemOs());  // no fault: it counts the files left open
  FuzzDir::Get().Write("TOVAN.CFG", data, size);
  Templates templates;
  int error = RunErrorOf([&] { templates = LoadTemplates(os); });
  CheckNoFileOpen(os, "LoadTemplates");
  // The same lines, read apart from the loader, say whether the age limit
  // is one.
  LineTable lines;
  int counter = 0;
  for (const Text& line : AllLines(os, FuzzDir::Get().File("TOVAN.CFG"))) lines.Store(++counter, line);
  const Templates fromLines = TemplatesFromLines(lines);
  if (fromLines.ageLimitTooLong || !(fromLines.maxAgeDays > 0)) {
    FuzzCheck(error == kIllegalFunctionCall, "an age limit too long or not above 0 was taken");
    return 0;
  }
  FuzzCheck(error == 0, "loading an existing TOVAN.CFG stopped the run");
  FuzzCheck(templates.Section(Verdict::kOldRecon).subject ==
                TrimBlanksAndTabs(templates.templateTable.Entry(2)),
            "the old-recon subject is not line 2 trimmed");
  for (const TemplateSection& section : templates.sections) CheckSection(section.lines);
  return 0;
}
