# SPDX-License-Identifier: GPL-2.0-or-later
"""Lines of the league's files that match nothing or cannot be right, on the
example league: each is named after the summary, in yellow, also in plain
output and in a dry run, ten at most and then how many more; what is sent
stays as it was. An Email.dat line without an address field, a BBS that the
report lists again (audited once), a recon dated after today or with a
two-digit year are named too. A marker that a section without its end line
took as text is named, and when that leaves a reminder without its section
the refusal says where the marker went, or which line comes near it."""
import datetime
import os

import harness
from harness import crlf, failure_detail, log_entries, run_plain, run_terminal

# The example league's summary, and the same with BBS 8 given an address.
CLEAN = "8 BBSes: 2 passed, 5 reminders written (1 held), 1 without a netmail address"
SUMMARY = "8 BBSes: 2 passed, 6 reminders written (3 held)"  # 1:234/010 holds BBS 2
EMAIL = crlf(
    "; BBS name|recipient's name|netmail address",
    "Harbor Lights BBS|Dana Wells|1:234/77",
    "harbor lights bbs|Dana Wells|1:234/78",
    "Nowhere BBS|Nemo|1:999/1",
    "Lost Signal|Lou Signal|1:234/88",   # BBS 8, not in the node list: in use
    "Copper Kettle|Cal Kettle|1:234/31",  # BBS 5, which passes
    "a line without a bar",
    "",
)
HOLD = crlf(
    "; held for pickup",
    "1:234/77",
    "1:234/010",    # BBS 2's 1:234/10, as an address
    "1:234/5.0",    # BBS 1's, which passes
    "1:234/31",
    "1:124/99",
    "1:234/88",
    "",
)
NAMED = [
    'Email.dat line 3: "harbor lights bbs" is the name of no BBS in this report '
    '("Harbor Lights BBS" differs only in case)',
    'Email.dat line 4: "Nowhere BBS" is the name of no BBS in this report',
    'Email.dat line 7: "a line without a bar" has no address field',
    "HOLD.dat line 6: 1:124/99 is the address of no BBS in this report",
]


def after_summary(out, summary):
    """The lines a plain run printed after its summary (plain output keeps
    each line whole)."""
    lines = out.decode("utf-8").splitlines()
    if summary not in lines:
        raise AssertionError("no summary %r in:\n%s" % (summary, out.decode("utf-8")))
    return lines[lines.index(summary) + 1:]


def template_lines(game):
    with open(os.path.join(game, "TOVAN.CFG"), "rb") as f:
        return f.read().decode("latin-1").split("\r\n")


class UnmatchedLinesTest(harness.TempDirTest):

    def league(self, files):
        return harness.game_dir(self.tmp, files, example=True)

    def test_names_and_addresses_of_no_bbs(self):
        game = self.league({"Email.dat": EMAIL, "HOLD.dat": HOLD})
        code, out = run_plain(game, ["--dry-run"])
        self.assertEqual(0, code, out)
        self.assertEqual(NAMED, after_summary(out, SUMMARY.replace("written", "would be written")))
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual(NAMED, after_summary(out, SUMMARY))
        # BBS 8, missing from the node list, is reminded at the address
        # Email.dat gives it, held; the near miss changes nothing.
        with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
            recipients = [e[1] for e in log_entries(f.read())]
        self.assertIn("Lou Signal at 1:234/88", recipients)
        self.assertIn("Dana Wells at 1:234/77", recipients)

    def test_in_a_terminal_each_line_is_yellow_under_the_summary(self):
        game = self.league({"Email.dat": EMAIL, "HOLD.dat": HOLD})
        code, screen = run_terminal(game, keys=b"x")
        self.assertEqual(0, code, screen.text())
        row = screen.find(SUMMARY)[0] + 1
        for line in NAMED:
            rows = -(-len(line) // 80)
            shown = [screen.row_text(r) for r in range(row, row + rows)]
            self.assertEqual(line, harness.joined_rows(shown).rstrip(), screen.text())
            self.assertEqual(14, screen.fg(row, 1))
            row += rows

    def test_eleven_unknown_lines_show_ten_and_one_more(self):
        hold = crlf(*["1:999/%d" % n for n in range(1, 12)])
        game = self.league({"HOLD.dat": hold})
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        expected = ["HOLD.dat line %d: 1:999/%d is the address of no BBS in this report"
                    % (n, n) for n in range(1, 11)] + ["and 1 more"]
        self.assertEqual(expected, after_summary(out, CLEAN.replace(" (1 held)", "")))

    def test_a_control_byte_in_a_name_is_shown_as_its_picture(self):
        game = self.league({"Email.dat": crlf("\x1b[2JWiped|x|1:1/1"), "HOLD.dat": None})
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual(['Email.dat line 1: "\u2190[2JWiped" is the name of no BBS in this '
                          'report'], after_summary(out, CLEAN.replace(" (1 held)", "")))
        self.assertNotIn(b"\x1b", out)

    def test_a_marker_inside_a_section_is_named(self):
        game = self.league({})
        lines = template_lines(game)
        self.assertEqual(["::", ""], lines[34:])  # the :VERSION: section ends on line 35
        # Its end line gone, the section takes the :OLDRECON: section added
        # after it; the first :OLDRECON: section stays, so the run goes on.
        lines[34:] = [":OLDRECON:", "Another old-recon text", "::", ""]
        with open(os.path.join(game, "TOVAN.CFG"), "wb") as f:
            f.write("\r\n".join(lines).encode("latin-1"))
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual(['TOVAN.CFG line 35: ":OLDRECON:" is text of the :VERSION: section '
                          'from line 28, which has no "::" before it'],
                         after_summary(out, CLEAN))

    def report_lines(self, game):
        with open(os.path.join(game, "bbsinfo.lst"), "rb") as f:
            return f.read().decode("latin-1").split("\r\n")

    def write_report(self, game, lines):
        with open(os.path.join(game, "bbsinfo.lst"), "wb") as f:
            f.write("\r\n".join(lines).encode("latin-1"))

    def test_a_bbs_listed_twice_is_audited_once(self):
        game = harness.quiet_example(self.tmp)
        lines = self.report_lines(game)
        self.assertTrue(lines[4].startswith("  4 Lighthouse Point"))  # line 5, wrong version
        lines.insert(8, lines[4])  # BBS 4 again on line 9, before BBS 8
        self.write_report(game, lines)
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual(["bbsinfo.lst line 9: BBS 4 again (first on line 5); not audited"],
                         after_summary(out, CLEAN))
        self.assertEqual(1, out.count(b"BBS Number : 4) "))
        with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
            recipients = [e[1] for e in log_entries(f.read())]
        self.assertEqual(1, recipients.count("Mok SysOp at 1:234/21"), recipients)
        self.assertEqual(5, len(recipients))

    def test_recon_dates_that_cannot_be_right_are_named(self):
        game = harness.quiet_example(self.tmp)
        lines = self.report_lines(game)
        future = (datetime.date.today() + datetime.timedelta(days=46)).strftime("%m/%d/%Y")
        lines[6] = harness.report_line(6, "Harbor Lights BBS", future, "1.21")
        lines[7] = harness.report_line(7, "Pointy Hat", "12/16/26", "1.20b")
        self.write_report(game, lines)
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        # The verdicts stand: a recon after today is no old one, 1926 is.
        old = (datetime.date.today() - datetime.date(1926, 12, 16)).days
        text = out.decode()
        self.assertIn("   Last Recon: %s-46 Days old  - OK" % future, text)
        self.assertIn("   Last Recon: 12/16/26 %d Days old  - Failed" % old, text)
        self.assertEqual([
            "bbsinfo.lst line 7: BBS 6's last recon, %s, is after today" % future,
            "bbsinfo.lst line 8: BBS 7's last recon, 12/16/26, has a two-digit year "
            "(read as 1926)",
        ], after_summary(out, "8 BBSes: 3 passed, 4 reminders written, 1 without a netmail "
                              "address"))

    def test_a_missing_marker_names_the_line_that_comes_near_it(self):
        for written in (":VERSION", ": version :", "VERSION::"):
            with self.subTest(written):
                game = harness.game_dir(os.path.join(self.tmp, str(len(os.listdir(self.tmp)))),
                                        example=True)
                lines = template_lines(game)
                self.assertEqual(":VERSION:", lines[27])
                lines[27] = written
                with open(os.path.join(game, "TOVAN.CFG"), "wb") as f:
                    f.write("\r\n".join(lines).encode("latin-1"))
                code, out = run_plain(game)
                self.assertEqual(255, code, out)
                self.assertEqual('TOVAN.CFG has no :VERSION: section (line 28 reads "%s")'
                                 % written.strip(), failure_detail(out))
                self.assertEqual([], [n for n in os.listdir(os.path.join(game, "netmail"))
                                      if n.lower().endswith(".msg")])

    def test_a_section_lost_to_a_missing_end_line_is_refused_where_it_went(self):
        game = self.league({})
        lines = template_lines(game)
        self.assertEqual("::", lines[25])  # line 26 ends the :NORECON: section
        lines[25] = ""
        with open(os.path.join(game, "TOVAN.CFG"), "wb") as f:
            f.write("\r\n".join(lines).encode("latin-1"))
        before = harness.snapshot(os.path.join(game, "netmail"))
        code, out = run_plain(game)
        self.assertEqual(255, code, out)
        self.assertEqual('TOVAN.CFG has no :VERSION: section: line 28 is text of the :NORECON: '
                         'section from line 19, which has no "::" before it',
                         failure_detail(out))
        self.assertEqual(before, harness.snapshot(os.path.join(game, "netmail")))


if __name__ == "__main__":
    harness.main()
