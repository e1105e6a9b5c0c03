// SPDX-License-Identifier: GPL-2.0-or-later
// The league games this program works with, one row each: how start-up
// finds and refreshes a game in its directory, and how the audit names its
// league. A new game is one row.
#ifndef TOVAN_AUDIT_GAMES_H_
#define TOVAN_AUDIT_GAMES_H_

#include <cstddef>
#include <iterator>
#include <string_view>

namespace tovan {

struct Game {
  const char* executable;      // the file that says the game is in the directory
  const char* program;         // what the refresh command runs
  const char* refreshCommand;  // has the game rewrite bbsinfo.lst
  const char* code;            // the game's code: its node list is <code>nodes.dat
  const char* label;           // the league's name in the reminders: "Mok League ..."
};

// Searched in this order; every game present is refreshed and the last one
// found is the league's game.
inline constexpr Game kGames[] = {
    {"MOK.EXE", "mok", "mok bbsinfo >>NUL", "MO", "Mok"},
    {"ZIN.EXE", "zin", "zin bbsinfo >>NUL", "ZI", "Zin"},
    {"QZ.EXE", "QZ", "QZ bbsinfo >>NUL", "QZ", "Qz"},
};

namespace game_rows {

constexpr bool RowsWellFormed() {
  for (const Game& game : kGames) {
    const std::string_view program = game.program;
    const std::string_view command = game.refreshCommand;
    if (std::string_view(game.executable).empty() || program.empty() ||
        std::string_view(game.code).empty() || std::string_view(game.label).empty() ||
        command.size() <= program.size() || command.substr(0, program.size()) != program ||
        command[program.size()] != ' ')
      return false;
  }
  return true;
}

constexpr bool RowsDistinct() {
  for (size_t a = 0; a < std::size(kGames); ++a)
    for (size_t b = a + 1; b < std::size(kGames); ++b)
      if (std::string_view(kGames[a].executable) == kGames[b].executable ||
          std::string_view(kGames[a].code) == kGames[b].code ||
          std::string_view(kGames[a].label) == kGames[b].label)
        return false;
  return true;
}

}  // namespace game_rows

static_assert(std::size(kGames) >= 2, "the wrong directory's line names the games as a list");
static_assert(game_rows::RowsWellFormed(),
              "every field of a game given, its refresh command running its program");
static_assert(game_rows::RowsDistinct(), "each game an executable, a code and a label of its own");

}  // namespace tovan

#endif  // TOVAN_AUDIT_GAMES_H_
