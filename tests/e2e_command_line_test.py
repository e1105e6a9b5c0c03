# SPDX-License-Identifier: GPL-2.0-or-later
"""The command line and the exit codes a script sees: every form ends with its
documented code; --help, --version and an unknown command line touch nothing
and run no refresh command; --dry-run goes through the whole run and writes
nothing; a refresh command that cannot run stops the run before anything is
sent; a terminal that cannot take the screen gets plain text."""
import datetime
import os
import subprocess

import harness
from harness import (NOT_COORDINATOR, failure_of, game_dir, run_plain, run_split, run_terminal,
                     serial, snapshot)
from league_fixture import message_files

WRONG_DIRECTORY = b" You are not running this from the game's Dir"


def watched_example(tmp, name="game"):
    """The example league whose game notes every refresh in calls.log before
    it writes the report."""
    path = game_dir(os.path.join(tmp, name), example=True)
    os.rename(os.path.join(path, "mok"), os.path.join(path, "mok.real"))
    with open(os.path.join(path, "mok"), "w") as f:
        f.write('#!/bin/sh\necho "mok $*" >> calls.log\nexec sh ./mok.real "$@"\n')
    os.chmod(os.path.join(path, "mok"), 0o755)
    # The report as the last refresh left it, so the game's own writing of
    # the same report changes no byte.
    subprocess.run(["sh", "./mok.real", "bbsinfo"], cwd=path, check=True)
    return path


def calls(path):
    full = os.path.join(path, "calls.log")
    if not os.path.exists(full):
        return ""
    with open(full) as f:
        return f.read()


class CommandLineTest(harness.TempDirTest):

    def test_forms_that_touch_nothing(self):
        cases = [  # arguments, exit code, on standard output, on standard error
            (["--help"], 0, b"Usage: tovan", b""),
            (["-h"], 0, b"Usage: tovan", b""),
            (["/?"], 0, b"Usage: tovan", b""),
            (["--HELP"], 0, b"Usage: tovan", b""),
            (["--version"], 0, harness.title().encode() + b"\n", b""),
            (["help"], 2, b"", b'tovan: unknown command line "help"; nothing was done\n'),
            (["--dryrun"], 2, b"", b'unknown command line "--dryrun"'),
            (["RESETX"], 2, b"", b'unknown command line "RESETX"'),
            (["RESET", "x"], 2, b"", b'unknown command line "RESET x"'),
            (["RESET", "3", "days"], 2, b"", b'unknown command line "RESET 3 days"'),
            (["RESET\t"], 2, b"", b'unknown command line "RESET?"'),
            (["\x1b[2J"], 2, b"", b'unknown command line "?[2J"'),
        ]
        for args, code, out_part, err_part in cases:
            with self.subTest(args=args):
                path = watched_example(self.tmp, "case%d" % len(os.listdir(self.tmp)))
                with open(os.path.join(path, "TOVAN.rst"), "w") as f:
                    f.write(" 1")  # long past: a run would delete it
                before = snapshot(path)
                got, out, err = run_split(path, args)
                self.assertEqual(code, got, err)
                self.assertIn(out_part, out)
                self.assertIn(err_part, err)
                if code == 2:
                    self.assertEqual(b"", out)
                    self.assertIn(b"Usage: tovan", err)  # the usage follows the complaint
                if out_part == b"Usage: tovan":
                    for part in [b"--dry-run", b"RESET days", b"bbs.cfg", b"Exit codes"]:
                        self.assertIn(part, out)
                self.assertNotIn(b"\x1b", out + err)
                self.assertEqual(before, snapshot(path))  # netmail/ included
                self.assertEqual("", calls(path))

    def test_every_ending_has_its_exit_code(self):
        far = serial(datetime.datetime.now() + datetime.timedelta(days=3))
        cases = [  # remark, args, files changed, exit code, what the output shows
            ("a normal run", [], {}, 0, b"Message Written to"),
            ("a dry run", ["--dry-run"], {}, 0, b"Message would be written to"),
            ("a hold in force", [], {"TOVAN.rst": " %.6f" % far}, 0,
             b"Reset Flag is still valid"),
            ("RESET with days", ["RESET", "3"], {}, 0, b"Tovan will not run until after"),
            ("RESET asking", ["reset"], {}, 0, b"Number of Days"),
            ("no game", [], {"MOK.EXE": None}, 1, WRONG_DIRECTORY),
            ("no coord.key", [], {"coord.key": None}, 1, NOT_COORDINATOR),
            ("another coordinator", [], {"bbs.cfg": "x\r\nx\r\n1:1/1\r\n"}, 1, NOT_COORDINATOR),
            ("no league report", [], {"mok": "#!/bin/sh\nrm -f bbsinfo.lst\n"}, 1,
             NOT_COORDINATOR),
            ("a failure", [], {"TOVAN.CFG": None}, 255, b"File not found in module TOVAN"),
            ("an unknown command line", ["x"], {}, 2, b""),
        ]
        for remark, args, files, code, shown in cases:
            with self.subTest(remark):
                path = game_dir(os.path.join(self.tmp, remark), files, example=True)
                os.chmod(os.path.join(path, "mok"), 0o755)
                got, out = run_plain(path, args, stdin=b"1\n")
                self.assertEqual(code, got, out)
                self.assertIn(shown, out)


class DryRunTest(harness.TempDirTest):

    def test_dry_run_writes_nothing_and_shows_every_reminder(self):
        path = watched_example(self.tmp)
        with open(os.path.join(path, "TOVAN.rst"), "w") as f:
            f.write(" 1")  # long past: a dry run leaves it for the next real run
        before = snapshot(path)
        code, out = run_plain(path, ["--dry-run"])
        self.assertEqual(0, code, out)
        self.assertEqual("mok bbsinfo\n", calls(path))  # the refresh ran
        after = snapshot(path)
        del after["calls.log"]
        self.assertEqual(before, after)
        lines = out.decode().splitlines()
        would = [line for line in lines if line.startswith("    Message would be written to ")]
        self.assertEqual([
            "    Message would be written to Mok SysOp 1:234/10",
            "    Message would be written to Mok SysOp 2:250/100",
            "    Message would be written to Mok SysOp 1:234/21",
            "    Message would be written to Dana Wells 1:234/77",
            "    Message would be written to Mok SysOp 2:250/100.5",
        ], would)
        self.assertNotIn("Message Written", out.decode())
        self.assertNotIn("Writing Message!", out.decode())
        # BBS 8 has no address: its verdict line ends at the verdict.
        self.assertIn("    Recon out of date.", lines)
        self.assertEqual(["    No Recons Recived. Would write message!"] +
                         ["    Recon out of date. Would write message!"] * 2 +
                         ["    Version Number is Wrong. Would write message!"] * 2,
                         sorted(line for line in lines if line.endswith("Would write message!")))
        self.assertIn("    Putting Message on HOLD", lines)
        summary = ("8 BBSes: 2 passed, 5 reminders would be written (1 held), "
                   "1 without a netmail address")
        self.assertEqual(summary, harness.last_line(out, summary))

        # The same league for real writes exactly those five.
        code, out = run_plain(path)
        self.assertEqual(0, code, out)
        self.assertEqual(5, len(message_files(path)))
        summary = "8 BBSes: 2 passed, 5 reminders written (1 held), 1 without a netmail address"
        self.assertEqual(summary, harness.last_line(out, summary))

    def test_dry_run_honours_a_hold_in_force(self):
        path = watched_example(self.tmp)
        far = serial(datetime.datetime.now() + datetime.timedelta(days=3))
        with open(os.path.join(path, "TOVAN.rst"), "w") as f:
            f.write(" %.6f" % far)
        code, out = run_plain(path, ["--dry-run"])
        self.assertEqual(0, code)
        self.assertIn(b"Reset Flag is still valid", out)
        self.assertEqual("", calls(path))


class RefreshCommandTest(harness.TempDirTest):

    def test_refresh_that_cannot_run_stops_before_anything_is_sent(self):
        put_one = "put an executable mok beside MOK.EXE"
        ran = r"mok ran but could not start its program \(exit status %d\): "
        cases = [  # remark, the mok beside MOK.EXE (None: none), its mode, the detail (a pattern)
            ("missing", None, 0, put_one),
            ("not executable", "#!/bin/sh\nexit 0\n", 0o644, put_one),
            ("a wrapper whose emulator is missing",
             "#!/bin/sh\necho starting the game >&2\nexec no-such-dos-emulator -E \"MOK.EXE $*\"\n",
             0o755, ran % 127 + "starting the game"),
            ("a wrapper whose emulator cannot be executed",
             "#!/bin/sh\nexec ./MOK.EXE \"$@\"\n", 0o755,
             ran % 126 + "/.*/game/mok: 2: exec: ./MOK.EXE: Permission denied"),
            ("a wrapper that silences its emulator",
             "#!/bin/sh\nexec no-such-dos-emulator -E \"MOK.EXE $*\" >/dev/null 2>&1\n", 0o755,
             ran % 127 + "it wrote nothing to standard error"),
        ]
        for remark, script, mode, detail in cases:
            with self.subTest(remark):
                path = game_dir(os.path.join(self.tmp, remark), {"mok": script}, example=True)
                # A stale report from an earlier refresh is there to be audited.
                subprocess.run(["sh", os.path.join(harness.EXAMPLE, "mok"), "bbsinfo"],
                               cwd=path, check=True)
                if script is not None:
                    os.chmod(os.path.join(path, "mok"), mode)
                code, out, err = run_split(path)
                self.assertEqual(255, code, out)
                self.assertEqual(("File not found", "TOVAN   "), failure_of(out))
                # The detail line, which runs on over as many rows as it needs.
                shown = harness.failure_detail(out)
                self.assertRegex(shown, '^Could not run "mok bbsinfo >>NUL": %s$' % detail)
                self.assertNotIn("Conferming", out.decode())  # before the coordinator check
                self.assertEqual([], message_files(path))
                self.assertFalse(os.path.exists(os.path.join(path, "TOVAN.LOG")))
                # What the shell and the wrapper said shows once: a line the
                # detail quotes is not passed on again, the others are.
                if "could not start" in shown:
                    quoted = shown.split("): ", 1)[1]
                    self.assertNotIn(quoted.encode(), err)
                if "emulator is missing" in remark:
                    self.assertIn(b"no-such-dos-emulator", err)
                if remark in ("missing", "not executable"):
                    self.assertIn(b"mok", err)  # the shell's own line, quoted nowhere else


class DumbTerminalTest(harness.TempDirTest):

    def test_dumb_or_unset_term_gets_plain_text(self):
        for term in ["dumb", None]:
            with self.subTest(term=term):
                code, screen = run_terminal(game_dir(self.tmp), keys=b"x", term=term)
                self.assertEqual(1, code)
                self.assertNotIn(b"\x1b", screen.raw)
                self.assertIn(WRONG_DIRECTORY, screen.raw)
                self.assertIn(harness.title().encode() + b"\r\n", screen.raw)  # lines, not cursor moves


if __name__ == "__main__":
    harness.main()
