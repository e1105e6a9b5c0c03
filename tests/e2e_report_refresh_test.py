"""The league report must come from this run's refresh: a refresh that
leaves bbsinfo.lst exactly as it stood sends nothing (exit 1), in a dry run
too, unless --old-report asks for the report as it is; a refresh that
rewrites the report is a normal run whatever its exit status, and so is one
that copies in a report keeping its source's time. Each on the example
league, whose stand-in game writes the report anew."""
import datetime
import os
import shutil
import subprocess

import harness
from harness import game_dir, last_line, run_plain, run_terminal, snapshot
from league_fixture import message_files

PASS3 = "Conferming that you are the LC Pass 3"
REFUSAL = "The game did not refresh the league report; nothing was sent."
# The example league's summary: eight BBSes, five of them reminded, one held.
SUMMARY = "8 BBSes: 2 passed, 5 reminders %s (1 held), 1 without a netmail address"
# What the sysop's wrapper does when its emulator cannot open the display.
BROKEN_WRAPPER = "#!/bin/sh\necho 'cannot open display' >&2\nexit 1\n"


def shown(moment):
    """A file's time as the screen shows it: MM/DD/YY HH:MM AM/PM."""
    return moment.strftime("%m/%d/%y %I:%M %p")


def set_game(path, name, script):
    with open(os.path.join(path, name), "w") as f:
        f.write(script)
    os.chmod(os.path.join(path, name), 0o755)


def stale_example(tmp, script=BROKEN_WRAPPER, days=10):
    """The example league with a report written by its stand-in game `days`
    days ago (10 seconds into a minute) and a wrapper `script` in its place.
    Gives the directory and the report's time as the screen shows it."""
    path = game_dir(tmp, example=True)
    subprocess.run(["sh", "./mok", "bbsinfo"], cwd=path, check=True)
    set_game(path, "mok", script)
    moment = (datetime.datetime.now() - datetime.timedelta(days=days)).replace(
        second=10, microsecond=0)
    stamp = moment.timestamp()
    os.utime(os.path.join(path, "bbsinfo.lst"), (stamp, stamp))
    return path, shown(moment)


def detail(moment, command="mok bbsinfo >>NUL", status=1):
    return ('bbsinfo.lst was not rewritten by "%s" (exit status %d); it is from %s'
            % (command, status, moment))


class ReportRefreshTest(harness.TempDirTest):

    def test_a_failed_refresh_that_left_an_old_report_sends_nothing(self):
        game, moment = stale_example(self.tmp)
        before = snapshot(game)
        code, screen = run_terminal(game, keys=b"x")
        self.assertEqual(1, code, screen.text())
        row, _ = screen.find(PASS3)
        self.assertEqual(PASS3, screen.row_text(row).rstrip())  # no mark
        self.assertEqual(REFUSAL, screen.row_text(row + 1).rstrip())
        self.assertEqual(12, screen.fg(row + 1, 1))
        self.assertEqual(detail(moment), harness.joined_rows(
            [screen.row_text(row + 2), screen.row_text(row + 3).rstrip()]))
        self.assertEqual(7, screen.fg(row + 2, 1))
        self.assertIsNone(screen.find("You are not the LC"))
        self.assertEqual(before, snapshot(game))  # no message, no TOVAN.LOG

    def test_a_dry_run_makes_the_same_check(self):
        game, moment = stale_example(self.tmp)
        before = snapshot(game)
        code, out = run_plain(game, ["--dry-run"])
        self.assertEqual(1, code, out)
        lines = out.decode().splitlines()
        self.assertEqual([PASS3, REFUSAL], lines[-3:-1])
        self.assertEqual(detail(moment), lines[-1])
        self.assertIn("cannot open display", out.decode())  # the wrapper's own words
        self.assertEqual(before, snapshot(game))

    def test_old_report_audits_it_as_it_is(self):
        game, moment = stale_example(self.tmp)
        note = "bbsinfo.lst is from %s: the refresh did not rewrite it" % moment
        for args, words, written in ((["--dry-run", "--old-report"], "would be written", 0),
                                     (["--old-report"], "written", 5)):
            with self.subTest(args=args):
                code, out = run_plain(game, args)
                self.assertEqual(0, code, out)
                lines = out.decode().splitlines()
                self.assertEqual(note, lines[-1])
                summary = SUMMARY % words + "; report not refreshed"
                self.assertEqual(summary, last_line("\n".join(lines[:-1]).encode(), summary))
                self.assertEqual(written, len(message_files(game)))
        # On the screen, the line under the summary is yellow; the sysop
        # asked for it, so the run is no refusal.
        shutil.rmtree(os.path.join(game, "netmail"))
        os.mkdir(os.path.join(game, "netmail"))
        code, screen = run_terminal(game, ["--old-report", "--resend"], keys=b"x")
        self.assertEqual(0, code, screen.text())
        row, column = screen.find(note)
        self.assertEqual((14, 1), (screen.fg(row, column), column))
        summary = harness.joined_rows([screen.row_text(row - 2), screen.row_text(row - 1).rstrip()])
        self.assertEqual(SUMMARY % "written" + "; report not refreshed", summary)

    def test_a_refresh_that_rewrote_the_report_and_failed_is_a_normal_run(self):
        game = game_dir(self.tmp, example=True)
        os.rename(os.path.join(game, "mok"), os.path.join(game, "mok.real"))
        set_game(game, "mok", "#!/bin/sh\nsh ./mok.real \"$@\"\nexit 1\n")
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        lines = out.decode().splitlines()
        self.assertEqual(SUMMARY % "written", lines[-2])
        self.assertEqual('"mok bbsinfo >>NUL" ended with exit status 1', lines[-1])
        self.assertEqual(5, len(message_files(game)))

    def test_a_copy_that_keeps_its_sources_time_is_a_new_report(self):
        # The new report is of the very same size and older than the run,
        # five days old against the ten of the report it replaces, and
        # copied over it in place (the same file, rewritten).
        game, _ = stale_example(self.tmp, "#!/bin/sh\ncp -p fresh/bbsinfo.lst bbsinfo.lst\n")
        os.mkdir(os.path.join(game, "fresh"))
        fresh = os.path.join(game, "fresh", "bbsinfo.lst")
        shutil.copy(os.path.join(game, "bbsinfo.lst"), fresh)
        stamp = (datetime.datetime.now() - datetime.timedelta(days=5)).timestamp()
        os.utime(fresh, (stamp, stamp))
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual(SUMMARY % "written", last_line(out, SUMMARY % "written"))
        self.assertEqual(5, len(message_files(game)))

    def test_a_rewritten_report_is_audited_without_a_note(self):
        """A report the refresh rewrote is audited as a fresh one, with no
        note after the summary and none in it: also when the new report has
        the old one's size and time to the nanosecond (renamed over it,
        only its identity tells it from the old), and also when the sysop
        gave --old-report for a refresh that did its work after all."""
        def replaced(tmp):
            game, _ = stale_example(
                tmp, "#!/bin/sh\ncp -p bbsinfo.lst .new.lst && mv .new.lst bbsinfo.lst\n")
            return game

        cases = [  # remark, the game directory, arguments
            ("replaced by a file of its size and time", replaced, []),
            ("--old-report on a rewritten report",
             lambda tmp: game_dir(tmp, example=True), ["--old-report"]),
        ]
        for remark, make, args in cases:
            with self.subTest(remark):
                game = make(os.path.join(self.tmp, remark.replace(" ", "_")))
                code, out = run_plain(game, args)
                self.assertEqual(0, code, out)
                self.assertEqual(SUMMARY % "written", out.decode().splitlines()[-1])
                self.assertEqual(5, len(message_files(game)))

    def test_only_the_leagues_game_counts(self):
        # MOK.EXE's refresh rewrites the report, then QZ.EXE's, the league's
        # game, leaves it alone: that is the refresh the report needed.
        game = game_dir(self.tmp, example=True)
        shutil.copy(os.path.join(game, "MOnodes.dat"), os.path.join(game, "QZnodes.dat"))
        open(os.path.join(game, "QZ.EXE"), "w").close()
        set_game(game, "QZ", "#!/bin/sh\nexit 0\n")
        before = set(os.listdir(os.path.join(game, "netmail")))
        code, out = run_plain(game)
        self.assertEqual(1, code, out)
        lines = out.decode().splitlines()
        self.assertEqual(REFUSAL, lines[-2])
        self.assertTrue(lines[-1].startswith(
            'bbsinfo.lst was not rewritten by "QZ bbsinfo >>NUL" (exit status 0); it is from '))
        self.assertEqual(before, set(os.listdir(os.path.join(game, "netmail"))))


if __name__ == "__main__":
    harness.main()
