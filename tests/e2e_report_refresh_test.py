# SPDX-License-Identifier: GPL-2.0-or-later
"""The league report must come from this run's refresh, whole and of today:
a refresh that leaves bbsinfo.lst exactly as it stood, one that rewrites it
but ends with another status than 0, and a report whose dated BBSes are all
old recons (three or more of them) send nothing (exit 1), in a dry run too,
unless --old-report asks for the report as it is; a report that lists no
BBS sends nothing even then. A copy that keeps its source's time is a new
report, and a report with one recent recon is a normal run. Each on the
example league, whose stand-in game writes the report anew."""
import datetime
import os
import shutil
import subprocess

import harness
from harness import game_dir, last_line, run_plain, run_terminal, snapshot
from league_fixture import message_files

PASS3 = "Conferming that you are the LC Pass 3"
REFUSAL = "The game did not refresh the league report; nothing was sent."
FAILED = "The game's refresh failed; nothing was sent."
FAILED_DETAIL = ('"mok bbsinfo >>NUL" ended with exit status 1; bbsinfo.lst was rewritten, '
                 'and may be cut short')
STALE = "The league report looks stale; nothing was sent."
EMPTY = "bbsinfo.lst lists no BBS; nothing was sent."
HEADER = "Num BBS Name                            Last Recon                 Version"
# The example league's BBSes: number, name, version; BBS 3 has sent no recon.
EXAMPLE_BBSES = [(1, "The Crystal Cavern", "1.21"), (2, "Night Owl BBS", "1.21"),
                 (3, "No Recons Recieved", ""), (4, "Lighthouse Point", "1.19"),
                 (5, "Copper Kettle", "1.21"), (6, "Harbor Lights BBS", "1.21"),
                 (7, "Pointy Hat", "1.20b"), (8, "Lost Signal", "1.21")]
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


def example_report(days):
    """The example league's report with the recon of BBS n dated days(n) days
    ago (None: no recon)."""
    lines = [HEADER]
    for number, name, version in EXAMPLE_BBSES:
        age = None if number == 3 else days(number)
        lines.append(harness.report_line(number, name if age is not None else "No Recons Recieved",
                                         "" if age is None else harness.ago(age),
                                         "" if age is None else version))
    return harness.crlf(*lines)


def copying_example(tmp, report, name="game"):
    """The example league whose game copies in `report` from yesterday's
    backup, keeping the backup's time (cp -p): a report rewritten, of any
    age. No report stands there before the run (see fresh_run)."""
    path = game_dir(os.path.join(tmp, name), example=True)
    os.mkdir(os.path.join(path, "backup"))
    backup = os.path.join(path, "backup", "bbsinfo.lst")
    with open(backup, "w", encoding="latin-1", newline="") as f:
        f.write(report)
    yesterday = (datetime.datetime.now() - datetime.timedelta(days=1)).timestamp()
    os.utime(backup, (yesterday, yesterday))
    set_game(path, "mok", "#!/bin/sh\ncp -p backup/bbsinfo.lst .\n")
    return path


def without_report(game):
    """The game directory as a snapshot gives it, but the report the run's
    game wrote, and with it gone again: the copy of the next run is a new
    report, not the very file a run before copied in."""
    report = os.path.join(game, "bbsinfo.lst")
    if os.path.exists(report):
        os.remove(report)
    return snapshot(game)


def detail(moment, command="mok bbsinfo >>NUL", status=1):
    return ('bbsinfo.lst was not rewritten by "%s" (exit status %d); it is from %s'
            % (command, status, moment))


class ReportRefreshTest(harness.TempDirTest):

    def assert_refused_at_pass3(self, screen, refusal, why):
        """Pass 3 without its mark, the refusal under it in light red and
        the line saying why in grey."""
        row, _ = screen.find(PASS3)
        self.assertEqual(PASS3, screen.row_text(row).rstrip())
        self.assertEqual(refusal, screen.row_text(row + 1).rstrip())
        self.assertEqual(12, screen.fg(row + 1, 1))
        self.assertEqual(why, harness.joined_rows(
            [screen.row_text(row + 2), screen.row_text(row + 3).rstrip()]))
        self.assertEqual(7, screen.fg(row + 2, 1))

    def test_a_failed_refresh_that_left_an_old_report_sends_nothing(self):
        game, moment = stale_example(self.tmp)
        before = snapshot(game)
        code, screen = run_terminal(game, keys=b"x")
        self.assertEqual(1, code, screen.text())
        self.assert_refused_at_pass3(screen, REFUSAL, detail(moment))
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
                # The wrapper ended with exit status 1: that holds as well.
                summary = SUMMARY % words + "; report not refreshed; refresh failed"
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
        self.assertEqual(SUMMARY % "written" + "; report not refreshed; refresh failed", summary)

    def test_a_refresh_that_rewrote_the_report_and_failed_sends_nothing(self):
        # The game writes the report, then fails: what it wrote may be cut.
        game = game_dir(self.tmp, example=True)
        os.rename(os.path.join(game, "mok"), os.path.join(game, "mok.real"))
        set_game(game, "mok", "#!/bin/sh\nsh ./mok.real \"$@\"\nexit 1\n")
        before = snapshot(game)
        code, screen = run_terminal(game, keys=b"x")
        self.assertEqual(1, code, screen.text())
        self.assert_refused_at_pass3(screen, FAILED, FAILED_DETAIL)
        # Only the report the game rewrote changed: no message, no log.
        after = snapshot(game)
        self.assertEqual({k: v for k, v in before.items() if k != "bbsinfo.lst"},
                         {k: v for k, v in after.items() if k != "bbsinfo.lst"})
        code, out = run_plain(game, ["--dry-run"])
        self.assertEqual(1, code, out)
        self.assertEqual([PASS3, FAILED, FAILED_DETAIL], out.decode().splitlines()[-3:])

        code, out = run_plain(game, ["--old-report"])
        self.assertEqual(0, code, out)
        lines = out.decode().splitlines()
        self.assertEqual(SUMMARY % "written" + "; refresh failed", lines[-2])
        self.assertEqual('"mok bbsinfo >>NUL" ended with exit status 1', lines[-1])
        self.assertEqual(5, len(message_files(game)))

    def test_a_stale_copy_sends_nothing(self):
        # Yesterday's backup copied into place, every recon in it 46 days old.
        game = copying_example(self.tmp, example_report(lambda number: 46))
        before = without_report(game)
        code, screen = run_terminal(game, keys=b"x")
        self.assertEqual(1, code, screen.text())
        # The refusal stands under the audit's header, where the first
        # BBS's block would.
        self.assertEqual(STALE, screen.row_text(6).rstrip())
        self.assertEqual(12, screen.fg(6, 1))
        self.assertEqual("the newest recon in bbsinfo.lst, BBS 1's of %s, is 46 days old; the "
                         "age limit is 14 days" % harness.ago(46),
                         harness.joined_rows([screen.row_text(7), screen.row_text(8).rstrip()]))
        self.assertEqual(7, screen.fg(7, 1))
        self.assertIsNone(screen.find("BBS Number"))
        self.assertEqual(before, without_report(game))  # no message, no TOVAN.LOG
        code, out = run_plain(game, ["--dry-run"])
        self.assertEqual(1, code, out)
        lines = out.decode().splitlines()
        self.assertIn(PASS3 + "  -ok", lines)  # the report was rewritten
        self.assertEqual(STALE, lines[-2])
        self.assertEqual(before, without_report(game))

        # --old-report audits it: seven old recons, one without any.
        code, screen = run_terminal(game, ["--old-report"], keys=b"x")
        self.assertEqual(0, code, screen.text())
        note = "bbsinfo.lst looks stale: its newest recon is 46 days old"
        row, column = screen.find(note)
        self.assertEqual((14, 1), (screen.fg(row, column), column))
        self.assertEqual("8 BBSes: 0 passed, 7 reminders written (1 held), 1 without a netmail "
                         "address; report stale",
                         harness.joined_rows([screen.row_text(row - 2),
                                              screen.row_text(row - 1).rstrip()]))
        self.assertEqual(7, len(message_files(game)))

    def test_reports_that_are_not_stale_are_normal_runs(self):
        cases = {
            # One recon 46 days old among recent ones: the example's verdicts.
            "one old": (lambda n: {1: 0, 2: 20, 4: 2, 5: 5, 6: 46, 7: 3, 8: 16}[n],
                        SUMMARY % "written", 5),
            # Two dated BBSes, both old, are too few to tell.
            "two old": (lambda n: 46 if n in (1, 2) else None,
                        "8 BBSes: 0 passed, 7 reminders written (1 held), 1 without a netmail "
                        "address", 7),
            "no recons at all": (lambda n: None,
                                 "8 BBSes: 0 passed, 7 reminders written (1 held), 1 without a "
                                 "netmail address", 7),
        }
        for name, (days, summary, written) in cases.items():
            with self.subTest(name):
                game = copying_example(self.tmp, example_report(days), name.replace(" ", "_"))
                code, out = run_plain(game)
                self.assertEqual(0, code, out)
                self.assertEqual(summary, last_line(out, summary))
                self.assertNotIn(b"stale", out)
                self.assertEqual(written, len(message_files(game)))

    def test_a_report_that_lists_no_bbs_sends_nothing(self):
        for name, report in (("header only", harness.crlf(HEADER)),
                             ("an empty line first",
                              harness.crlf(HEADER, "", harness.report_line(1, "A", harness.ago(0),
                                                                           "1.21")))):
            game = copying_example(self.tmp, report, name.replace(" ", "_"))
            before = without_report(game)
            for args in ([], ["--old-report"], ["--dry-run", "--old-report"]):
                with self.subTest(name, args=args):
                    code, out = run_plain(game, args)
                    self.assertEqual(1, code, out)
                    lines = out.decode().splitlines()
                    self.assertEqual(EMPTY, lines[-1])
                    self.assertTrue(lines[-2].startswith(" -----"), lines[-2])  # the header's
                    self.assertEqual(before, without_report(game))
            code, screen = run_terminal(game, keys=b"x")
            self.assertEqual(1, code, screen.text())
            self.assertEqual((EMPTY, 12), (screen.row_text(6).rstrip(), screen.fg(6, 1)))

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
