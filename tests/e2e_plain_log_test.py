# SPDX-License-Identifier: GPL-2.0-or-later
"""Plain output as a log gathers it: the example league run twice with its
output appended to one file, as cron and BBS events do. Each run's output
begins with a line naming the run; no line is cut at column 80, so grep
finds every summary whole; the forms that only print get no such line; and
the screen on a terminal is unchanged by any of it.
"""
import datetime
import os
import re
import shlex
import subprocess

import harness
from harness import game_dir, run_plain, run_terminal

RUN_LINE = re.compile(r"tovan v1\.6, (\d\d-\d\d-\d{4} \d\d:\d\d:\d\d), (.*)")
FIRST = "8 BBSes: 2 passed, 5 reminders written (1 held), 1 without a netmail address"
SECOND = ("8 BBSes: 2 passed, 0 reminders written, 1 without a netmail address,"
          " 5 already reminded today")


class PlainLogTest(harness.TempDirTest):

    def test_two_runs_appended_to_one_file(self):
        game = game_dir(self.tmp, example=True)
        log = os.path.join(self.tmp, "tovan-cron.txt")
        command = shlex.join(harness.tovan_command([]))
        for _ in range(2):
            subprocess.run("%s </dev/null >>%s 2>&1" % (command, log), shell=True, cwd=game,
                           check=True)
        with open(log, encoding="utf-8") as f:
            lines = f.read().splitlines()
        named = [(i, RUN_LINE.fullmatch(line)) for i, line in enumerate(lines)
                 if line.startswith("tovan v")]
        self.assertEqual(2, len(named), lines)
        self.assertEqual(0, named[0][0])
        for _, m in named:
            self.assertIsNotNone(m)
            moment = datetime.datetime.strptime(m.group(1), "%m-%d-%Y %H:%M:%S")
            self.assertLess(abs(datetime.datetime.now() - moment), datetime.timedelta(minutes=5))
            self.assertEqual(os.path.realpath(game), os.path.realpath(m.group(2)))
        # Each run's summary ends its part of the file, whole.
        self.assertEqual(FIRST, lines[named[1][0] - 1])
        self.assertEqual(SECOND, lines[-1])
        for summary in (FIRST, SECOND):
            grep = subprocess.run(["grep", "-cxF", summary, log], stdout=subprocess.PIPE)
            self.assertEqual(b"1\n", grep.stdout, summary)
        self.assertGreater(len(SECOND), 80)

    def test_forms_that_only_print_name_no_run(self):
        game = game_dir(self.tmp, example=True)
        for args in (["--help"], ["--version"], ["RESET", "2"], ["RESET", "0"], ["what"]):
            with self.subTest(args=args):
                _, out = run_plain(game, args)
                self.assertFalse(out.startswith(b"tovan v"), out[:80])

    def test_the_screen_keeps_its_rows(self):
        # On a terminal nothing names the run, and the summary longer than a
        # row runs on into the next one as before.
        game = game_dir(self.tmp, example=True)
        run_plain(game)  # the reminders of today are in the log now
        code, screen = run_terminal(game, keys=b"x")
        self.assertEqual(0, code)
        rows = [screen.row_text(r).rstrip() for r in range(1, 26)]
        self.assertFalse([r for r in rows if r.startswith("tovan v")])
        at = [i for i, r in enumerate(rows) if r.startswith("8 BBSes:")]
        self.assertEqual(1, len(at), rows)
        self.assertEqual(SECOND, harness.joined_rows(rows[at[0]:at[0] + 2]))


if __name__ == "__main__":
    harness.main()
