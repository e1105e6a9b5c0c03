// SPDX-License-Identifier: GPL-2.0-or-later
// The tables of failing verdicts and of games, as their users read them:
// every row's marker opens its own section and its subject line gives its
// subject, every row's reason reads back from a log line as its verdict, and
// every game's code gives its label.
#include "audit/verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "audit/activity_log.h"
#include "audit/games.h"
#include "audit/recon_audit.h"
#include "audit/templates.h"
#include "base/text.h"

namespace tovan {
namespace {

// A TOVAN.CFG with a section for every row, each marker written in lower
// case between blanks and tabs, each subject line naming its verdict's place.
TEST(VerdictTest, EveryRowsMarkerAndSubjectLineAreItsOwn) {
  LineTable lines;
  lines.Store(1, "14");
  int next = 2;
  for (const FailingVerdictRow& row : kFailingVerdictRows)
    next = std::max(next, row.subjectLine + 1);
  for (const FailingVerdictRow& row : kFailingVerdictRows) {
    const std::string place = std::to_string(FailingIndex(row.verdict));
    lines.Store(row.subjectLine, "  subject " + place + "\t");
    std::string marker(row.sectionMarker);
    for (char& c : marker) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    lines.Store(next++, " \t" + marker + " ");
    lines.Store(next++, "text " + place);
    lines.Store(next++, "::");
  }
  const Templates templates = TemplatesFromLines(lines);
  EXPECT_TRUE(templates.swallowedMarkers.empty());
  for (const FailingVerdictRow& row : kFailingVerdictRows) {
    const std::string place = std::to_string(FailingIndex(row.verdict));
    const TemplateSection& section = templates.Section(row.verdict);
    EXPECT_TRUE(section.present) << row.sectionMarker;
    EXPECT_EQ("subject " + place, section.subject) << row.sectionMarker;
    std::string text = "text " + place + "\r\n";
    for (int blank = 0; blank < 3; ++blank) text += kSpaceLine;
    EXPECT_EQ(text, BuildTemplateText(section.lines)) << row.sectionMarker;
    EXPECT_EQ(std::string(row.sectionMarker), SectionMarker(row.verdict));
  }
}

TEST(VerdictTest, EveryRowsReasonReadsBackAsItsVerdict) {
  for (Verdict failing : kFailingVerdicts) {
    const LogRecord record{{2027, 1, 5}, "06:00:00", "A Sysop", "1:234/5", failing};
    const std::string line = LogLineText(record);
    const std::optional<LogRecord> read = ReadLogRecord(line.substr(0, line.size() - 2));
    ASSERT_TRUE(read) << line;
    EXPECT_EQ(failing, read->reason) << line;
    EXPECT_EQ(failing, ReasonOfText(ReasonText(failing)));
  }
  EXPECT_FALSE(ReasonOfText("Passed"));
}

TEST(VerdictTest, EveryGamesCodeGivesItsLabel) {
  for (const Game& game : kGames) EXPECT_EQ(game.label, LeagueLabel(game.code)) << game.code;
  EXPECT_EQ("", LeagueLabel(""));
}

}  // namespace
}  // namespace tovan
