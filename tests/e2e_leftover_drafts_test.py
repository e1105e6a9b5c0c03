# SPDX-License-Identifier: GPL-2.0-or-later
"""Drafts that an earlier run left in the netmail directory under their
hidden names (killed, or stopped by a power cut, before it could take them
away), on the example league: those over an hour old are removed and named
after the summary, in yellow; a dry run only names them; a younger one, and
any name of another form, is left alone and not named. What is sent stays
as it was."""
import os
import time

import harness
from harness import run_plain, run_terminal

SUMMARY = "8 BBSes: 2 passed, 5 reminders written (1 held), 1 without a netmail address"
OLD = [".tovan-4242-1500-1.tmp", ".tovan-77-9.tmp"]  # two hours old
OTHERS = [".tovan-4243-1600-1.tmp",  # ten minutes old: another run may be at work
          ".tovan-old.tmp", "tovan-1-2.tmp", ".tovan-1-2.tmp.bak"]  # two hours old


def after_summary(out, summary):
    lines = out.decode("utf-8").splitlines()
    if summary not in lines:
        raise AssertionError("no summary %r in:\n%s" % (summary, out.decode("utf-8")))
    return lines[lines.index(summary) + 1:]


def named(fate):
    return ["netmail/%s, left by an earlier run, %s" % (name, fate) for name in OLD]


class LeftoverDraftsTest(harness.TempDirTest):

    def league(self):
        game = harness.game_dir(self.tmp, example=True)
        netmail = os.path.join(game, "netmail")
        for name in OLD + OTHERS:
            path = os.path.join(netmail, name)
            with open(path, "wb") as f:
                f.write(b"\0" * 190 + b"half a message")
            age = 600 if name == OTHERS[0] else 7200
            os.utime(path, (time.time() - age, time.time() - age))
        return game

    def names(self, game):
        return sorted(n for n in os.listdir(os.path.join(game, "netmail"))
                      if not n.endswith(".msg"))

    def test_old_drafts_are_named_then_removed_once(self):
        game = self.league()
        before = self.names(game)
        code, out = run_plain(game, ["--dry-run"])
        self.assertEqual(0, code, out)
        self.assertEqual(named("would be removed"),
                         after_summary(out, SUMMARY.replace("written", "would be written")))
        self.assertEqual(before, self.names(game))

        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual(named("removed"), after_summary(out, SUMMARY))
        self.assertEqual(sorted([".gitkeep"] + OTHERS), self.names(game))
        self.assertEqual(self.messages(self.quiet_league()), self.messages(game))

        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual([], after_summary(out, "8 BBSes: 2 passed, 0 reminders written, "
                                                "1 without a netmail address, "
                                                "5 already reminded today"))

    def messages(self, game):
        return {name: data for name, data in harness.messages_without_moments(game).items()
                if name.endswith(".msg")}

    def quiet_league(self):
        """The same league without the drafts, run once."""
        game = harness.game_dir(os.path.join(self.tmp, "clean"), example=True)
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        return game

    def test_in_a_terminal_each_line_is_yellow_under_the_summary(self):
        game = self.league()
        code, screen = run_terminal(game, keys=b"x")
        self.assertEqual(0, code, screen.text())
        row = screen.find(SUMMARY)[0] + 1
        for line in named("removed"):
            self.assertEqual(line, screen.row_text(row).rstrip(), screen.text())
            self.assertEqual(14, screen.fg(row, 1))
            row += 1


if __name__ == "__main__":
    harness.main()
