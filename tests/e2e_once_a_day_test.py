"""Each reminder once a day, and one run at a time in a game directory: a run
started again after a crash writes only what is still missing, a second run
of the day writes nothing unless --resend asks, and a run that finds another
at work in its directory does nothing at all."""
import os
import signal
import subprocess

import harness
from harness import log_entries, run_plain

ALREADY = b"    Already reminded today, no message written!"
# The example league's reminders: BBS 8 has no valid address.
REMINDERS = 5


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


class OnceADayTest(harness.TempDirTest):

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

    def test_the_already_reminded_line_on_the_screen(self):
        try:
            import pyte  # noqa: F401
        except ImportError:
            harness.skip_with_reason(self, "python3-pyte is missing")
        game = harness.quiet_example(self.tmp)
        # Two BBSes, so that the last screen still shows both blocks.
        report = os.path.join(game, "bbsinfo.lst")
        with open(report, "rb") as f:
            lines = f.read().split(b"\r\n")
        with open(report, "wb") as f:
            f.write(b"\r\n".join(lines[:3]) + b"\r\n")
        run_plain(game)
        code, screen = harness.run_terminal(game, keys=b" ")
        self.assertEqual(0, code)
        found = screen.find(ALREADY.decode())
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


if __name__ == "__main__":
    harness.main()
