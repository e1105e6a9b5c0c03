# SPDX-License-Identifier: GPL-2.0-or-later
"""--every DAYS: a failing BBS reminded for the same reason at the same
address on any of the last DAYS days (today included) is not reminded
again; its block names the day of the latest such line, and the summary
counts it over those days. --resend writes them anyway, a dry run shows the
same lines and writes nothing, and a DAYS that is no whole number from 1 to
365 is refused before anything is done."""
import os

import harness
import league_fixture
from harness import ago, log_entries, report_line, run_plain, run_split

NODES = []
BBSES = [report_line(1, "Home", ago(0), "1.0")]
# number, name, address: the node list's entries of the failing BBSes
for number, name, address in (
        (2, "Three Ago", "1:1/2"),       # Old Recon 3 days ago: held
        (3, "Seven Ago", "1:1/3"),       # 7 days ago: the 8th day, out of --every 7
        (4, "Eight Ago", "1:1/4"),       # 8 days ago
        (5, "Other Reason", "1:1/5"),    # 3 days ago, but Wrong Version
        (6, "Other Address", "1:1/6"),   # 3 days ago, but to 1:1/7
        (7, "Today Too", "1:1/8"),       # 3 days ago and today: "today"
        (8, "Twin A", "1:1/9"),          # one line 3 days ago for the two
        (9, "Twin B", "1:1/009")):       # at one address: the first is held
    NODES += [str(number), name, address]
    BBSES.append(report_line(number, name, ago(30), "1.0"))


def log_line(days_ago, address, reason="Old Recon"):
    return "%s 06:00:00 Message sent to Mok SysOp at %s For:%s\r\n" % (
        ago(days_ago).replace("/", "-"), address, reason)


LOG = "".join([
    log_line(8, "1:1/4"), log_line(7, "1:1/3"), log_line(3, "1:1/2"),
    log_line(3, "1:1/5", "Wrong Version"), log_line(3, "1:1/7"), log_line(3, "1:1/8"),
    log_line(0, "1:1/8"), log_line(3, "1:1/9")])


def already(days_ago):
    when = "today" if days_ago == 0 else "on " + ago(days_ago)
    return "    Already reminded %s, no message written!" % when


class EveryDaysTest(harness.TempDirTest):

    def make(self, name):
        return league_fixture.league(os.path.join(self.tmp, name), BBSES, NODES,
                                     {"TOVAN.LOG": LOG})

    def blocks(self, out):
        """The last line of each BBS's block, by its number."""
        lines = harness.without_run_line(out).decode("latin-1").splitlines()
        ends, number = {}, None
        for line in lines:
            if line.startswith("BBS Number : "):
                number = int(line.split(":")[1].split(")")[0])
            elif number is not None and line.startswith("    "):
                ends[number] = line
        return ends

    def written(self, game):
        """The addresses of the messages written, in order, as their INTL
        lines give them (1:1/009 is 1:1/9 there)."""
        addresses = []
        for name in league_fixture.message_files(game):
            with open(os.path.join(game, "netmail", name), "rb") as f:
                intl = harness.parse_stored_message(f.read())["intl"].split()[0]
                addresses.append(intl.decode())
        return addresses

    def test_reminded_in_the_last_seven_days(self):
        cases = [  # args, held (number: days ago of the line), summary
            (["--every", "7"], {2: 3, 7: 0, 8: 3},
             "9 BBSes: 1 passed, 5 reminders written, 3 already reminded in the last 7 days"),
            (["--dry-run", "--every", "7"], {2: 3, 7: 0, 8: 3},
             "9 BBSes: 1 passed, 5 reminders would be written, 3 already reminded in the "
             "last 7 days"),
            (["--every", "8"], {2: 3, 3: 7, 7: 0, 8: 3},
             "9 BBSes: 1 passed, 4 reminders written, 4 already reminded in the last 8 days"),
            ([], {7: 0}, "9 BBSes: 1 passed, 7 reminders written, 1 already reminded today"),
            (["--every", "1"], {7: 0},
             "9 BBSes: 1 passed, 7 reminders written, 1 already reminded today"),
            (["--every", "7", "--resend"], {}, "9 BBSes: 1 passed, 8 reminders written"),
            (["--resend", "--dry-run", "--every", "7"], {},
             "9 BBSes: 1 passed, 8 reminders would be written"),
        ]
        addresses = {n: NODES[3 * (n - 2) + 2] for n in range(2, 10)}
        for args, held, summary in cases:
            with self.subTest(args=args):
                game = self.make("game" + "".join(args))
                before = harness.snapshot(game)
                code, out = run_plain(game, args)
                self.assertEqual(0, code, out)
                self.assertEqual(summary, harness.last_line(out, summary))
                ends = self.blocks(out)
                dry = "--dry-run" in args
                for number in range(2, 10):
                    if number in held:
                        self.assertEqual(already(held[number]), ends[number], number)
                    else:
                        self.assertEqual("    Message %s to Mok SysOp %s" % (
                            "would be written" if dry else "Written",
                            addresses[number]), ends[number], number)
                if dry:
                    self.assertEqual(before, harness.snapshot(game))
                    continue
                expected = [addresses[n] for n in range(2, 10) if n not in held]
                self.assertEqual([a.replace("/009", "/9") for a in expected], self.written(game))
                with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
                    entries = log_entries(f.read())
                self.assertEqual(["Mok SysOp at " + a for a in expected],
                                 [e[1] for e in entries[-len(expected):]])
                self.assertEqual(LOG.count("\r\n") + len(expected), len(entries))

    def test_days_that_are_no_whole_number_from_1_to_365_are_refused(self):
        game = self.make("game")
        before = harness.snapshot(game)
        for args in (["--every", "0"], ["--every", "366"], ["--every", "x"],
                     ["--every", "-1"], ["--every", ""], ["--every"], ["--every", "2.5"],
                     ["--every", "7", "RESET"], ["--every", "7", "--history"],
                     ["--every", "7", "--version"], ["--help", "--every", "7"],
                     ["--show-text"], ["--every", "7", "--show-text"]):
            with self.subTest(args=args):
                code, out, err = run_split(game, args)
                self.assertEqual(2, code, (out, err))
                self.assertEqual(b"", out)
                self.assertIn(b"unknown command line", err)
                self.assertIn(b"Usage: tovan", err)
                self.assertIn(b"--every DAYS", err)
                self.assertEqual(before, harness.snapshot(game))


if __name__ == "__main__":
    harness.main()
