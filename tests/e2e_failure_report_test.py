# SPDX-License-Identifier: GPL-2.0-or-later
"""The failure report names what failed: under its line, the file or
directory the failing operation worked on with the system's own words for
its refusal, and, while a BBS line is audited, that line of bbsinfo.lst; in
plain output and on the 80x25 screen. The
address's unit is the one the README's table gives for the room that
failed, so a netmail-writer failure shows a netmail-writer address."""
import os
import re

import harness
from harness import ago, joined_rows, report_line, run_plain, run_terminal
from league_fixture import league, report


def readme_units():
    """The README's table of units: code -> unit path."""
    with open(os.path.join(harness.ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    return {code: path for path, code in
            re.findall(r"\| ([a-z]+/[a-z_]+\.cc) \| ([0-9A-F]{4}) ", text)}


def report_of(output):
    """(text, module, unit code, the line under the report) of a plain run."""
    detail = harness.failure_detail(output)
    return harness.failure_report(output)[:3] + (detail,)


BBS = [report_line(1, "Home Board", ago(0), "1.0"),
       report_line(2, "No Recons Recieved"),
       report_line(3, "Late Board", "13/45/1997", "1.0")]
NODES = ["2", "Two", "1:1/2"]


def line_of(number):
    """The context text for line `number` of the league's report."""
    return 'bbsinfo.lst line %d: "%s"' % (number, BBS[number - 2].rstrip(" "))


class FailureReportTest(harness.TempDirTest):

    def cases(self):
        """(remark, league files changed, error, module, unit, the line under the report)."""
        return [
            ("bbs.cfg missing", {"bbs.cfg": None}, "File not found", "TOVAN   ",
             "run/coordinator.cc", "File: bbs.cfg: No such file or directory"),
            ("bbs.cfg under six lines", {"bbs.cfg": "Coord\r\nHome\r\n1:234/5\r\n"},
             "Input past end of file", "TOVAN   ", "audit/league_files.cc", "File: bbs.cfg"),
            ("TOVAN.CFG missing", {"TOVAN.CFG": None}, "File not found", "TOVAN   ",
             "audit/templates.cc", "File: TOVAN.CFG: No such file or directory"),
            ("empty league report", {"bbsinfo.lst": ""}, "Input past end of file", "TOVAN   ",
             "audit/league_files.cc", "File: bbsinfo.lst"),
            ("node list cut inside the entry", {"MOnodes.dat": "1\r\nHome\r\n1:234/5\r\n2\r\n"},
             "Input past end of file", "TOVAN   ", "audit/league_files.cc",
             "File: MOnodes.dat, for " + line_of(3)),
            # Checked before any BBS line is read: no line to name.
            ("netmail directory missing", {"netmail/.keep": None, "bbs.cfg":
             "Coord\r\nHome\r\n1:234/5\r\nx\r\nnomail\r\n7\r\n"}, "Path not found", "FIDO    ",
             "netmail/message_writer.cc", "Directory: nomail: No such file or directory"),
            # Checked once every BBS line has been judged (so without the line
            # whose date cannot be read).
            ("log file read-only", {"TOVAN.LOG": "", "read-only": "TOVAN.LOG",
                                    "bbsinfo.lst": report(*BBS[:2])},
             "Path/File access error", "TOVAN   ", "audit/activity_log.cc",
             "File: TOVAN.LOG: Permission denied"),
            ("a date that cannot be read", {}, "Illegal function call", "TOVAN   ",
             None, line_of(4)),
        ]

    def make(self, remark, files):
        files = dict(files)
        read_only = files.pop("read-only", None)
        path = league(os.path.join(self.tmp, remark), BBS, NODES, files)
        if read_only:
            os.chmod(os.path.join(path, read_only), 0o444)
        return path

    def test_report_names_the_file_in_plain_output(self):
        units = readme_units()
        for remark, files, error, module, unit, under in self.cases():
            with self.subTest(remark):
                code, out = run_plain(self.make(remark, files))
                self.assertEqual(255, code, out)
                text, got_module, code_group, got_under = report_of(out)
                self.assertEqual((error, module, under), (text, got_module, got_under))
                # The address names a unit of the README's table, in the room
                # whose step failed.
                self.assertIn(code_group, units)
                if unit:
                    self.assertEqual(unit, units[code_group])
                if module == "FIDO    ":
                    self.assertTrue(code_group.startswith("03"), code_group)

    def test_report_names_the_file_on_the_screen(self):
        for remark, files, error, module, _, under in self.cases():
            with self.subTest(remark):
                code, screen = run_terminal(self.make(remark + " screen", files), nudge=True)
                self.assertEqual(255, code)
                row, column = screen.find(error + " in module " + module + " at address")
                self.assertEqual(1, column)
                rows = (len(under) + 79) // 80
                shown = [screen.row_text(row + 1 + r).rstrip() for r in range(rows)]
                self.assertEqual(under, joined_rows(shown))
                self.assertEqual(7, screen.fg(row + 1, 1))
                self.assertEqual("", screen.row_text(row + 1 + rows).strip())
                self.assertIn("Press any key to return to system", screen.text())


if __name__ == "__main__":
    harness.main()
