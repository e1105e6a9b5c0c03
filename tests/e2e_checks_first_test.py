# SPDX-License-Identifier: GPL-2.0-or-later
"""What a run cannot finish, it does not start: every failure that would have
stopped it halfway (a BBS line that cannot be read, a log that cannot be
written, no netmail directory, a missing template section) ends it before
the first BBS block, with nothing written. The league's files are refused
at once when they are no ordinary file, and a netmail directory of any
length is looked at in time in proportion to it."""
import datetime
import os
import time

import harness
from harness import report_line, run_plain, set_line, snapshot

EARLIER = b"12-01-2026 10:00:00 Message sent to Old Sysop at 1:1/1 For:Old Recon\r\n"
LEAGUE_FILES = ["bbs.cfg", "MOnodes.dat", "bbsinfo.lst", "TOVAN.CFG", "Email.dat", "HOLD.dat",
                "TOVAN.rst", "TOVAN.LOG"]


def report_of(out):
    """(error text, module, the line under the report) of a plain run."""
    detail = harness.failure_detail(out)
    return harness.failure_of(out) + (detail,)


def without_section(game, marker):
    """TOVAN.CFG without the section that `marker` opens."""
    path = os.path.join(game, "TOVAN.CFG")
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    start = lines.index(marker.encode() + (b"\r" if lines[0].endswith(b"\r") else b""))
    end = start + next(i for i, line in enumerate(lines[start:]) if line.strip() == b"::")
    with open(path, "wb") as f:
        f.write(b"\n".join(lines[:start] + lines[end + 1:]))


def read_only_log(game):
    with open(os.path.join(game, "TOVAN.LOG"), "wb") as f:
        f.write(EARLIER)
    os.chmod(os.path.join(game, "TOVAN.LOG"), 0o444)


def unreadable_fourth_line(game):
    set_line(os.path.join(game, "bbsinfo.lst"), 5,
             report_line(4, "Lighthouse Point", "99/99/2026", "1.19"))


class ChecksFirstTest(harness.TempDirTest):

    def test_each_failure_ends_the_run_before_the_first_block(self):
        cases = [  # remark, fault, error, module, the line under the report
            ("the fourth BBS line cannot be read", unreadable_fourth_line,
             "Illegal function call", "TOVAN   ",
             'bbsinfo.lst line 5: "%s"' % report_line(4, "Lighthouse Point", "99/99/2026", "1.19")),
            ("a read-only log", read_only_log, "Path/File access error", "TOVAN   ",
             "File: TOVAN.LOG: Permission denied"),
            ("line 5 empty but for blanks and a tab",
             lambda g: set_line(os.path.join(g, "bbs.cfg"), 5, "  \t "), "Path not found",
             "TOVAN   ", "bbs.cfg line 5 names no netmail directory"),
            ("a missing netmail directory",
             lambda g: set_line(os.path.join(g, "bbs.cfg"), 5, " nomail\t"), "Path not found",
             "FIDO    ", "Directory: nomail: No such file or directory"),
            ("a section that a reminder needs is missing",
             lambda g: without_section(g, ":VERSION:"), "Illegal function call", "TOVAN   ",
             "TOVAN.CFG has no :VERSION: section"),
            ("the old recon's section is missing",
             lambda g: without_section(g, ":OLDRECON:"), "Illegal function call", "TOVAN   ",
             "TOVAN.CFG has no :OLDRECON: section"),
            ("the no-recon section is missing",
             lambda g: without_section(g, ":NORECON:"), "Illegal function call", "TOVAN   ",
             "TOVAN.CFG has no :NORECON: section"),
        ]
        for remark, fault, error, module, under in cases:
            for args in ([], ["--dry-run"]):
                with self.subTest(remark, args=args):
                    game = harness.quiet_example(self.tmp, remark + " ".join(args))
                    fault(game)
                    before = snapshot(game)
                    code, out = run_plain(game, args)
                    self.assertEqual(255, code, out)
                    self.assertEqual((error, module, under), report_of(out))
                    self.assertNotIn(b"BBS Number", out)
                    self.assertEqual(before, snapshot(game))

    def test_a_missing_section_that_no_reminder_needs(self):
        """Without the version section, but no BBS on another version: the
        run goes on as ever."""
        game = harness.quiet_example(self.tmp)
        without_section(game, ":VERSION:")
        report = os.path.join(game, "bbsinfo.lst")
        set_line(report, 5, report_line(4, "Lighthouse Point", harness.ago(2), "1.21"))
        set_line(report, 8, report_line(7, "Pointy Hat", harness.ago(3), "1.21"))
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual(3, out.count(b"Message Written to"))

    def test_a_missing_section_that_only_unwritten_reminders_need(self):
        """Without the version section, the two BBSes on another version get
        no message: one has no netmail address, the other was reminded
        today. Their section is not asked for, and the run goes on."""
        today = datetime.date.today().strftime("%m-%d-%Y")

        def no_address(game):
            set_line(os.path.join(game, "bbsinfo.lst"), 5,
                     report_line(9, "Nowhere BBS", harness.ago(2), "1.19"))

        def reminded_today(game):
            with open(os.path.join(game, "TOVAN.LOG"), "wb") as f:
                f.write(("%s 09:30:00 Message sent to Mok SysOp at 1:234/21 For:Wrong Version\r\n"
                         "%s 09:30:00 Message sent to Mok SysOp at 2:250/100.5 For:Wrong Version"
                         "\r\n" % (today, today)).encode())

        cases = [  # remark, what keeps the version reminders from being written, the line shown
            ("no netmail address", no_address, b"No valid netmail address for BBS 9"),
            ("reminded today", reminded_today, b"Already reminded today"),
        ]
        for remark, fault, shown in cases:
            for args in ([], ["--dry-run"]):
                with self.subTest(remark, args=args):
                    game = harness.quiet_example(self.tmp, remark + " ".join(args))
                    without_section(game, ":VERSION:")
                    fault(game)
                    if fault is no_address:  # the other BBS on another version
                        set_line(os.path.join(game, "bbsinfo.lst"), 8,
                                 report_line(7, "Pointy Hat", harness.ago(3), "1.21"))
                    code, out = run_plain(game, args)
                    self.assertEqual(0, code, out)
                    self.assertIn(shown, out)
                    self.assertEqual(3, out.count(b"Message Written to" if not args
                                                  else b"Message would be written to"), out)

    def test_files_that_are_no_ordinary_file_are_refused_at_once(self):
        def fifo(path):
            os.mkfifo(path)

        def zero(path):
            os.symlink("/dev/zero", path)

        slowest = 0
        for name in LEAGUE_FILES:
            for kind, make in (("FIFO", fifo), ("/dev/zero", zero), ("directory", os.mkdir)):
                with self.subTest(name, kind=kind):
                    game = harness.quiet_example(self.tmp, "%s-%s" % (name, kind[-4:]))
                    path = os.path.join(game, name)
                    if os.path.exists(path):
                        os.remove(path)
                    make(path)
                    start = time.monotonic()
                    code, out = run_plain(game, timeout=10)
                    elapsed = time.monotonic() - start
                    slowest = max(slowest, elapsed)
                    self.assertEqual(255, code, out)
                    self.assertEqual(("Path/File access error", "TOVAN   ",
                                      "File: %s is not a regular file" % name), report_of(out))
                    self.assertLess(elapsed, 1.0)
                    self.assertEqual([], [n for n in os.listdir(os.path.join(game, "netmail"))
                                          if n.endswith(".msg")])
        print("slowest refusal %.2f s" % slowest)

    def test_a_long_netmail_directory_line_costs_time_in_proportion(self):
        """A 2 MB line 5 naming no directory: refused in a moment (when each
        component cost a copy of the path so far, it took 23 seconds)."""
        game = harness.quiet_example(self.tmp)
        set_line(os.path.join(game, "bbs.cfg"), 5, "nomail/" + "a/" * 1000000)
        start = time.monotonic()
        code, out = run_plain(game)
        elapsed = time.monotonic() - start
        self.assertEqual(255, code, out[-300:])
        self.assertEqual(("Path not found", "FIDO    "), harness.failure_of(out))
        self.assertLess(elapsed, 3.0)


if __name__ == "__main__":
    harness.main()
