# SPDX-License-Identifier: GPL-2.0-or-later
"""Each reminder once a day, and one run at a time in a game directory: a run
started again after a crash writes only what is still missing, a message
that a crash left without its log line is logged and not written again, a
second run of the day writes nothing unless --resend asks, and a run that
finds another at work in its directory does nothing at all."""
import os
import signal
import subprocess

import harness
import league_fixture
from harness import ago, crlf, log_entries, report_line, run_plain

ALREADY = b"    Already reminded today, no message written!"
FOUND = b"    Found from an earlier run, logged now, no message written!"
FOUND_DRY = b"    Found from an earlier run, no message would be written!"
# The example league's reminders: BBS 8 has no valid address.
REMINDERS = 5


def drop_log_lines(game, numbers):
    """TOVAN.LOG without the lines of the given numbers (from 1): the log a
    run leaves that was stopped after those messages had their names and
    before their lines were written."""
    log = os.path.join(game, "TOVAN.LOG")
    with open(log, "rb") as f:
        lines = f.read().split(b"\r\n")[:-1]
    with open(log, "wb") as f:
        f.write(b"".join(line + b"\r\n" for i, line in enumerate(lines, 1)
                         if i not in numbers))


def without_section(game, marker):
    """TOVAN.CFG without the section `marker` begins."""
    path = os.path.join(game, "TOVAN.CFG")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    start = lines.index(marker)
    end = lines.index(b"::", start)
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines[:start] + lines[end + 1:]))


def sent(game):
    """(destination, subject) of every message in the netmail directory and
    (recipient, reason) of every log line."""
    messages = []
    netmail = os.path.join(game, "netmail")
    for name in sorted(os.listdir(netmail)):
        if name.endswith(".msg"):
            with open(os.path.join(netmail, name), "rb") as f:
                fields = harness.parse_stored_message(f.read())
            messages.append((fields["intl"].split()[0], fields["subject"]))
    log = os.path.join(game, "TOVAN.LOG")
    lines = []
    if os.path.exists(log):
        with open(log, "rb") as f:
            lines = [entry[1:] for entry in log_entries(f.read())]
    return sorted(messages), sorted(lines)


def sent_whole(game):
    """Every message (its header's moment blanked) and the log's lines
    without their moments."""
    return (sorted(harness.messages_without_moments(game).values()),
            harness.log_without_moments(game))


class OnceADayTest(harness.TempDirTest):

    def assert_run_again(self, game, complete, reminders, kept, logged, counts):
        """A league whose run wrote `reminders` messages (2.msg on) and as
        many log lines, cut back to the messages `kept` and the log lines
        `logged` as a stopped run leaves them, run again: the already
        reminded, found and written lines number `counts`, and the game has
        what the `complete` run left."""
        names = {"%d.msg" % n for n in range(2, reminders + 2)}
        for name in names - kept:
            os.remove(os.path.join(game, "netmail", name))
        drop_log_lines(game, set(range(1, reminders + 1)) - logged)
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual(counts, (out.count(ALREADY), out.count(FOUND),
                                  out.count(b"Message Written to")), out)
        self.assertEqual(complete, sent_whole(game))

    def test_a_run_killed_after_its_second_message_then_run_again(self):
        """Together the two runs write each reminder exactly once; the lock
        file the killed run left does not keep the second one out."""
        game = harness.quiet_example(self.tmp)
        complete = harness.quiet_example(self.tmp, "complete")
        run_plain(complete)
        log = os.path.join(game, "TOVAN.LOG")

        def logged():
            if not os.path.exists(log):
                return 0
            with open(log, "rb") as f:
                return f.read().count(b"\r\n")

        # Input that stays open and empty: every pause lasts its second.
        first = subprocess.Popen(harness.tovan_command(), cwd=game, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL)
        try:
            harness.wait_for(lambda: logged() >= 2)
            first.send_signal(signal.SIGKILL)
        finally:
            first.wait()
            first.stdin.close()
        self.assertEqual(2, logged())
        self.assertTrue(os.path.exists(os.path.join(game, "TOVAN.LCK")))
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual(2, out.count(ALREADY))
        # The summary counts the three written and the two skipped.
        summary = ("8 BBSes: 2 passed, 3 reminders written (1 held), 1 without a netmail "
                   "address, 2 already reminded today")
        self.assertEqual(summary, harness.last_line(out, summary))
        self.assertEqual(sent(complete), sent(game))
        self.assertEqual(REMINDERS, len(sent(game)[1]))
        self.assertFalse(os.path.exists(os.path.join(game, "TOVAN.LCK")))

    def test_messages_left_without_their_log_lines(self):
        """The log lacks the lines of two messages on the disk, the No
        Recon's one to 2:250/100 and the Wrong Version one to the point
        2:250/100.5: the next run logs them and writes no message, and needs
        no section for them (TOVAN.CFG without :NORECON:); a dry run says
        so and changes nothing; --resend writes every reminder again and
        leaves the two found ones unlogged."""
        complete = harness.quiet_example(self.tmp, "complete")
        self.assertEqual(0, run_plain(complete)[0])
        cases = [  # args, TOVAN.CFG without :NORECON:, found line, written
            ([], True, FOUND, 0),
            (["--dry-run"], True, FOUND_DRY, 0),
            (["--resend"], False, None, REMINDERS),
        ]
        for args, no_section, found_line, written in cases:
            with self.subTest(args=args):
                game = harness.quiet_example(self.tmp, "game" + "".join(args))
                self.assertEqual(0, run_plain(game)[0])
                drop_log_lines(game, {2, 5})
                if no_section:
                    without_section(game, b":NORECON:")
                before = harness.snapshot(game)
                messages, lines = sent(game)
                code, out = run_plain(game, args)
                self.assertEqual(0, code, out)
                if found_line:
                    self.assertEqual((3, 2), (out.count(ALREADY), out.count(found_line)), out)
                    self.assertNotIn(b"Found from", out.replace(found_line, b""))
                    summary = ("8 BBSes: 2 passed, 0 reminders %s, 1 without a netmail "
                               "address, 3 already reminded today, 2 found from an earlier run"
                               % ("would be written" if args else "written"))
                    self.assertEqual(summary, harness.last_line(out, summary))
                else:
                    self.assertNotIn(b"Found from", out)
                self.assertEqual(written, out.count(b"Message Written to"), out)
                if args == ["--dry-run"]:
                    self.assertEqual(before, harness.snapshot(game))
                elif args == []:
                    # Each reminder once, on the disk and in the log.
                    self.assertEqual(sent(complete), sent(game))
                    self.assertEqual(0, run_plain(game)[0])
                    self.assertEqual(sent(complete), sent(game))
                else:
                    self.assertEqual(sorted(messages * 2), sent(game)[0])
                    self.assertEqual(sorted(lines + sent(complete)[1]), sent(game)[1])

    def test_reminders_sharing_address_and_subject(self):
        """BBSes 2 and 3 both get an old-recon reminder at 1:234/011; BBSes 4
        (old recon) and 5 (no recon) both at 1:234/9, where every reminder
        has the subject "Recon". A run stopped after the first log line:
        that line accounts for BBS 2's message (also against 1:234/11 in
        its header), so BBS 3 is written. One stopped with BBS 4's message
        named and not logged: BBS 4, first in the report, takes it, and
        BBS 5 is written. Either way each reminder is there once, byte for
        byte, with its log line."""
        def make(name):
            tmp = os.path.join(self.tmp, name)
            game = league_fixture.league(
                tmp,
                [report_line(1, "Home", ago(1), "1.0"),
                 report_line(2, "Twin One", ago(30), "1.0"),
                 report_line(3, "Twin Two", ago(30), "1.0"),
                 report_line(4, "Shared A", ago(30), "1.0"),
                 report_line(5, "No Recons Recieved")],
                nodes=["2", "Twin One", "1:234/011", "3", "Twin Two", "1:234/011",
                       "4", "Shared A", "1:234/9", "5", "Shared B", "1:234/9"],
                extra={"TOVAN.CFG": crlf("14", "Recon", "Recon", "Recon",
                                         ":OLDRECON:", "Your recon is old.", "::",
                                         ":NORECON:", "No recon yet.", "::",
                                         ":VERSION:", "Please update.", "::")})
            self.assertEqual(0, run_plain(game)[0])
            return game

        complete = sent_whole(make("complete"))
        self.assertEqual(4, len(complete[0]))
        cases = [  # remark, messages kept, log lines kept, already, found, written
            ("stopped after the first log line", {"2.msg"}, {1}, 1, 0, 3),
            ("stopped before BBS 4's log line", {"2.msg", "3.msg", "4.msg"}, {1, 2}, 2, 1, 1),
        ]
        for remark, kept, logged, already, found, written in cases:
            with self.subTest(remark):
                game = make(remark.replace(" ", "_").replace("'", ""))
                self.assert_run_again(game, complete, 4, kept, logged,
                                      (already, found, written))

    def test_found_messages_by_the_subject_as_it_went_out(self):
        """The subject holds codes, and BBSes 2 and 3 both have an old recon
        at 1:234/11. With "Recon of @BBS@" their reminders have two subjects:
        a run stopped with both messages named and only the first logged, or
        neither logged, leaves each BBS the message of its own subject. With
        "Recon, @DAYS@ days" and recons of one age they share one subject: a
        run stopped after the first message and its line leaves the line
        accounting for that message, so BBS 3 is written, not found. Either
        way each reminder is there once, with its log line."""
        def make(name, subject, ages):
            game = league_fixture.league(
                os.path.join(self.tmp, name),
                [report_line(1, "Home", ago(1), "1.0"),
                 report_line(2, "Twin One", ago(ages[0]), "1.0"),
                 report_line(3, "Twin Two", ago(ages[1]), "1.0")],
                nodes=["2", "Twin One", "1:234/11", "3", "Twin Two", "1:234/11"],
                extra={"TOVAN.CFG": crlf("14", subject, "x", "x",
                                         ":OLDRECON:", "@BBS@: your recon is old.", "::")})
            self.assertEqual(0, run_plain(game)[0])
            return game

        cases = [  # subject, ages, messages kept, log lines kept, already, found, written
            ("Recon of @BBS@", (30, 20), {"2.msg", "3.msg"}, {1}, 1, 1, 0),
            ("Recon of @BBS@", (30, 20), {"2.msg", "3.msg"}, set(), 0, 2, 0),
            ("Recon, @DAYS@ days", (30, 30), {"2.msg"}, {1}, 1, 0, 1),
        ]
        for n, (subject, ages, kept, logged, already, found, written) in enumerate(cases):
            with self.subTest(subject=subject, logged=logged):
                complete = sent_whole(make("complete%d" % n, subject, ages))
                subjects = sorted(m[72:144].rstrip(b"\0") for m in complete[0])
                self.assertEqual(
                    [subject.replace("@BBS@", name).replace("@DAYS@", str(age)).encode()
                     for name, age in zip(("Twin One", "Twin Two"), ages)], subjects)
                game = make("game%d" % n, subject, ages)
                self.assert_run_again(game, complete, 2, kept, logged,
                                      (already, found, written))

    def test_a_second_run_of_the_day_and_resend(self):
        game = harness.quiet_example(self.tmp)
        code, out = run_plain(game)
        self.assertEqual((0, REMINDERS), (code, out.count(b"Message Written to")))
        first = sent(game)
        for args in ([], ["--dry-run"]):
            with self.subTest(args=args):
                code, out = run_plain(game, args)
                self.assertEqual(0, code, out)
                self.assertEqual(REMINDERS, out.count(ALREADY))
                self.assertNotIn(b"Message Written to", out)
                self.assertNotIn(b"Message would be written to", out)
                summary = ("8 BBSes: 2 passed, 0 reminders %s, 1 without a netmail address, "
                           "5 already reminded today"
                           % ("would be written" if args else "written"))
                self.assertEqual(summary, harness.last_line(out, summary))
                self.assertEqual(first, sent(game))
        code, out = run_plain(game, ["--dry-run", "--resend"])
        self.assertEqual((0, REMINDERS, 0), (code, out.count(b"Message would be written to"),
                                             out.count(ALREADY)))
        self.assertEqual(first, sent(game))
        code, out = run_plain(game, ["--resend"])
        self.assertEqual((0, REMINDERS), (code, out.count(b"Message Written to")))
        self.assertEqual(sorted(first[0] * 2), sent(game)[0])
        self.assertEqual(sorted(first[1] * 2), sent(game)[1])

    def test_this_day_of_another_year_is_another_day(self):
        """The log of a run on this month and day of an earlier year, its
        messages gone with the tosser: every reminder is written again."""
        game = harness.quiet_example(self.tmp)
        self.assertEqual(0, run_plain(game)[0])
        log = os.path.join(game, "TOVAN.LOG")
        with open(log, "rb") as f:
            lines = f.read().split(b"\r\n")[:-1]
        # Four years back, so that a 29 February stays a day.
        with open(log, "wb") as f:
            f.write(b"".join(line[:6] + b"%04d" % (int(line[6:10]) - 4) + line[10:] + b"\r\n"
                             for line in lines))
        netmail = os.path.join(game, "netmail")
        for name in os.listdir(netmail):
            if name.endswith(".msg"):
                os.remove(os.path.join(netmail, name))
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual((REMINDERS, 0), (out.count(b"Message Written to"), out.count(ALREADY)))
        with open(log, "rb") as f:
            self.assertEqual(2 * REMINDERS, len(log_entries(f.read())))

    def test_the_already_reminded_and_found_lines_on_the_screen(self):
        try:
            import pyte  # noqa: F401
        except ImportError:
            harness.skip_with_reason(self, "python3-pyte is missing")
        game = harness.quiet_example(self.tmp)
        # Two BBSes, so that the last screen still shows both blocks.
        harness.keep_report_lines(game, 2)
        run_plain(game)
        # Then, with the log gone, the message is found instead.
        for line, before in ((ALREADY, lambda: None),
                             (FOUND, lambda: os.remove(os.path.join(game, "TOVAN.LOG")))):
            with self.subTest(line=line):
                before()
                code, screen = harness.run_terminal(game, keys=b" ")
                self.assertEqual(0, code)
                found = screen.find(line.decode())
                self.assertIsNotNone(found, screen.text())
                row, column = found
                self.assertEqual(14, screen.fg(row, column))

    def test_a_second_run_while_the_first_is_in_its_refresh(self):
        """The second run ends at once with exit 1 and does not run the
        refresh; the first does the whole run. --help needs no lock."""
        game = harness.quiet_example(self.tmp)
        with open(os.path.join(game, "mok"), "w") as f:
            f.write("#!/bin/sh\necho refresh >>refreshes\n"
                    "while [ ! -e go ]; do sleep 0.02; done\n"
                    "cat bbsinfo.lst >.refresh.tmp && mv .refresh.tmp bbsinfo.lst\n")
        refreshes = os.path.join(game, "refreshes")
        with harness.run_held(game, "refreshes") as first:
            for args in ([], ["--dry-run"], ["RESET", "2"]):
                with self.subTest(args=args):
                    code, out = run_plain(game, args, timeout=10)
                    self.assertEqual(1, code, out)
                    self.assertEqual(b"Another tovan run is working in this directory; "
                                     b"nothing was done.\n", out)
            self.assertEqual(0, run_plain(game, ["--help"], timeout=10)[0])
            with open(refreshes) as f:
                self.assertEqual("refresh\n", f.read())
            self.assertFalse(os.path.exists(os.path.join(game, "TOVAN.rst")))
        code, out = first
        self.assertEqual(0, code, out)
        self.assertEqual(REMINDERS, out.count(b"Message Written to"))
        messages, lines = sent(game)
        self.assertEqual(REMINDERS, len(messages))
        self.assertEqual(REMINDERS, len(lines))
        self.assertFalse(os.path.exists(os.path.join(game, "TOVAN.LCK")))

    def test_a_run_held_between_its_open_and_its_lock_while_another_ends_and_a_third_begins(self):
        """The second run opens TOVAN.LCK while the first holds it, and is
        held there; the first ends (removing that file) and a third makes a
        new one and takes its lock. The lock the second then wins is on the
        removed file, of the same device: it must look again and find the
        third at work, ending with exit 1 before its refresh."""
        preload = os.environ.get("TOVAN_HOLD_RUN_LOCK")
        if not preload:
            harness.skip_with_reason(self, "TOVAN_HOLD_RUN_LOCK names no preload library")
        game = harness.quiet_example(self.tmp)
        with open(os.path.join(game, "mok"), "w") as f:
            # Each refresh waits for its own go-<n>, n counting the refreshes.
            f.write("#!/bin/sh\necho refresh >>refreshes\nn=$(($(wc -l <refreshes)))\n"
                    "while [ ! -e go-$n ]; do sleep 0.02; done\n"
                    "cat bbsinfo.lst >.refresh.tmp && mv .refresh.tmp bbsinfo.lst\n")
        refreshes = os.path.join(game, "refreshes")

        def refreshed(count):
            def done():
                if not os.path.exists(refreshes):
                    return False
                with open(refreshes) as f:
                    return f.read().count("\n") == count
            return done

        def go(name):
            open(os.path.join(game, name), "w").close()

        # A second run that went on wrongly would be the third refresh: it
        # is let through, so that it shows as a whole run.
        go("go-3")
        held, release = os.path.join(self.tmp, "held"), os.path.join(self.tmp, "release")
        runs = []

        def start(env=None):
            runs.append(subprocess.Popen(harness.tovan_command(), cwd=game, env=env,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE))
            return runs[-1]
        try:
            first = start()
            harness.wait_for(refreshed(1))
            second = start(dict(os.environ, LD_PRELOAD=preload, TOVAN_HELD=held,
                                TOVAN_GO=release, ASAN_OPTIONS="verify_asan_link_order=0"))
            harness.wait_for(lambda: os.path.exists(held) and os.path.getsize(held) > 0)
            go("go-1")
            self.assertEqual(0, first.wait(timeout=60))
            third = start()
            harness.wait_for(refreshed(2))
            # The race is set: the file the second run opened is gone, and
            # the one of that name now is another on the same device.
            with open(held) as f:
                device, inode = (int(n) for n in f.read().split())
            now = os.stat(os.path.join(game, "TOVAN.LCK"))
            self.assertEqual(device, now.st_dev)
            self.assertNotEqual(inode, now.st_ino)
            open(release, "w").close()
            out = second.communicate(timeout=60)[0]
            self.assertEqual((1, b"Another tovan run is working in this directory; "
                                 b"nothing was done.\n"), (second.returncode, out))
            go("go-2")
            self.assertEqual(0, third.wait(timeout=60))
            self.assertTrue(refreshed(2)())
        finally:
            for name in ("go-1", "go-2"):
                go(name)
            open(release, "w").close()
            for run in runs:
                if run.poll() is None:
                    run.kill()
                run.communicate()
        self.assertFalse(os.path.exists(os.path.join(game, "TOVAN.LCK")))


if __name__ == "__main__":
    harness.main()
