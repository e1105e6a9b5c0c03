// SPDX-License-Identifier: GPL-2.0-or-later
// The league's own files, which the game writes and the audit only reads:
// bbs.cfg (this system's settings), the node list (<game code>nodes.dat) and
// the league report bbsinfo.lst, one BBS a line in fixed columns.
#ifndef TOVAN_AUDIT_LEAGUE_FILES_H_
#define TOVAN_AUDIT_LEAGUE_FILES_H_

#include <optional>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "files/files.h"

namespace tovan {

// The first six lines of bbs.cfg, each trimmed of blanks and tabs.
struct BbsConfig {
  Text coordinatorName;   // line 1, greeted in the audit's header
  Text line2;             // read, not used
  Text systemAddress;     // line 3, zone:net/node of this system
  Text line4;             // read, not used
  Text mailDirectory;     // line 5, where stored messages go
  Text leagueIdentifier;  // line 6, shown after "league" and in the sender
};

// Reads the first six lines of bbs.cfg: 53 when it is missing, 62 when it
// has fewer than six lines.
BbsConfig ReadBbsConfig(Os& os);

// Whether a BBS line ends the list of BBSes: an empty line, or one that
// holds only blanks and tabs (such a line is no BBS, and reading it as one
// would stop the run).
bool EndsBbsList(const Text& bbsLine);

// bbsinfo.lst, read one BBS line at a time, untrimmed, from the file read
// whole (it may have to be turned from UTF-8 into code page 437 as a
// whole). Opening it reads the header: 53 when the file is missing, 62 when
// it has no header line. The file is closed when the reader goes.
class LeagueReportReader {
 public:
  explicit LeagueReportReader(Os& os);

  // One BBS line, untrimmed, with its number in the file (the header is
  // line 1).
  struct Line {
    Text text;
    int number = 0;
  };
  // The next BBS line; nothing at the end of the list: the end of the file
  // or a line that EndsBbsList. Lines after that are not read.
  std::optional<Line> NextBbsLine();

 private:
  ReadingFile file_;
  int lineNumber_ = 1;
  bool ended_ = false;
};

// The fields of one BBS line, each cut by its columns and trimmed of blanks
// and tabs: number 1-3, name 5-34, date of the last recon 40-51, version
// 66-75. Columns past the line's end give empty fields.
struct BbsFields {
  Text bbsNumber;
  Text bbsName;
  Text lastReconText;
  Text bbsVersion;
};
BbsFields CutBbsFields(const Text& bbsLine);

// The node list's name for a game code: "MO" gives MOnodes.dat.
Text NodeListName(const Text& gameCode);

// The first word of a node-list line: upper-cased and trimmed of blanks and
// tabs, the text up to its first blank or tab (the whole line when it holds
// neither).
Text FirstWordOf(const Text& nodeListLine);

struct NodeEntry {
  Text nameLine;     // trimmed of blanks and tabs
  Text addressLine;  // the same
  int lineNumber = 0;  // the line whose first word is the number, counted from 1
};
// What a lookup does with a line with the number that has fewer than two
// lines after it: with kIsNoEntry (a lookup that only wants to know the BBS,
// for a BBS that needs no reminder) it is no entry and never 62.
enum class CutOffEntry { kStopsTheRun, kIsNoEntry };

// The node list of one game, read once, at its first lookup (53 when it is
// missing), and kept for the audit as its lines and, for each first word, the
// lines that begin with it in file order: a lookup costs its candidates, not
// the whole list.
class NodeList {
 public:
  NodeList(Os& os, const Text& gameCode);

  // The BBS's entry: a line whose first word is `bbsNumber`, the two lines
  // after it its name and address. A line with that word whose address line
  // is no zone:net/node address (often another BBS's name line that begins
  // with the number) is passed over, and the lines right after it are still
  // looked at, so its own name and address lines count too. The first line
  // in file order with an address wins; when no such line has one, the
  // first of them, as it stands; nothing when no line has that word. 62 when
  // fewer than two lines follow the first line with that word (unless
  // kIsNoEntry). A later such line cut off by the end ends the lookup: the
  // first one is given.
  std::optional<NodeEntry> FindNodeEntry(const Text& bbsNumber,
                                         CutOffEntry cutOff = CutOffEntry::kStopsTheRun);

 private:
  void Read();

  Os& os_;
  Text name_;
  bool read_ = false;
  std::vector<Text> lines_;
  std::unordered_map<Text, std::vector<int>> linesOfWord_;  // by FirstWordOf, from 0
};

// The same lookup in a node list read for it alone.
std::optional<NodeEntry> FindNodeEntry(Os& os, const Text& gameCode, const Text& bbsNumber,
                                       CutOffEntry cutOff = CutOffEntry::kStopsTheRun);

// One line of a file as read, with its number in the file (from 1).
struct NumberedLine {
  int number = 0;
  Text text;
};
// Every line of a file (53 when it is missing).
std::vector<NumberedLine> ReadNumberedLines(Os& os, const Text& name);

}  // namespace tovan

#endif  // TOVAN_AUDIT_LEAGUE_FILES_H_
