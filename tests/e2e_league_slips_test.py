# SPDX-License-Identifier: GPL-2.0-or-later
"""Slips a sysop makes in the league's files, each on the example league and
each with the run it must give: blanks and tabs around the fields give the
clean league's screen, messages and log byte for byte; an age limit that
does not fit in three characters is refused before any BBS; a report whose
first line is a no-recon line has no version to hold the others to."""
import os

import harness
from harness import failure_report, log_without_moments, messages_without_moments, run_plain


def edit_lines(name, change):
    """An edit of the game's file `name` (CR LF lines): change(number, line)
    gives each line's new text."""
    def edit(game):
        path = os.path.join(game, name)
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        with open(path, "wb") as f:
            f.write(b"\r\n".join(change(n, line) if line else line
                                 for n, line in enumerate(lines, start=1)))
    return edit


def trailing(text):
    return lambda n, line: line + text


def template_slips(n, line):
    """TOVAN.CFG with subjects ending in a tab and blanks, the markers and end
    lines in other letter case and between tabs; the text lines as they were."""
    if 2 <= n <= 4:
        return line + b"\t  "
    if line in (b":OLDRECON:", b":NORECON:", b":VERSION:", b"::"):
        return b"\t" + line.lower() + b" \t"
    return line


SLIPS = [
    ("bbs.cfg: blanks and a tab after every line", "bbs.cfg", trailing(b"   \t")),
    ("bbs.cfg: blanks and tabs before every line", "bbs.cfg",
     lambda n, line: b" \t " + line),
    ("node list: blanks and tabs after every line", "MOnodes.dat", trailing(b"\t    ")),
    ("Email.dat: tabs and blanks around every field", "Email.dat",
     lambda n, line: line if line.startswith(b";")
     else b"\t|\t ".join(f + b" \t" for f in line.split(b"|"))),
    ("HOLD.dat: a tab after the address", "HOLD.dat", trailing(b"\t")),
    ("TOVAN.CFG: two blanks before the age limit", "TOVAN.CFG",
     lambda n, line: b"  14 days" if n == 1 else line),
    ("TOVAN.CFG: subjects, markers and end lines", "TOVAN.CFG", template_slips),
]


class LeagueSlipsTest(harness.TempDirTest):

    def run_example(self, name, edit=None):
        game = harness.quiet_example(self.tmp, name)
        if edit:
            edit(game)
        code, out = run_plain(game)
        return game, code, out

    def test_blanks_and_tabs_change_nothing(self):
        clean, code, clean_out = self.run_example("clean")
        self.assertEqual(0, code, clean_out)
        clean_messages = messages_without_moments(clean)
        self.assertEqual(5, len(clean_messages))
        for number, (remark, name, change) in enumerate(SLIPS):
            with self.subTest(remark):
                game, code, out = self.run_example(str(number), edit_lines(name, change))
                self.assertEqual(0, code, out)
                self.assertEqual(clean_messages, messages_without_moments(game))
                self.assertEqual(log_without_moments(clean), log_without_moments(game))
                self.assertEqual(harness.without_run_line(clean_out).decode("utf-8").splitlines(),
                                 harness.without_run_line(out).decode("utf-8").splitlines())

    def test_an_age_limit_longer_than_three_characters_is_refused(self):
        for number, line in enumerate(("1000", "14.5 days", "  1000")):
            with self.subTest(line):
                game, code, out = self.run_example(
                    str(number),
                    edit_lines("TOVAN.CFG", lambda n, old: line.encode() if n == 1 else old))
                self.assertEqual(255, code, out)
                text, module, unit, below = failure_report(out)
                self.assertEqual(("Illegal function call", "TOVAN   "), (text, module))
                self.assertEqual(['TOVAN.CFG line 1: the age limit "%s" is longer than three '
                                  "characters" % line.split()[0]], below)
                self.assertNotIn(b"BBS Number", out)
                self.assertEqual({}, messages_without_moments(game))
                self.assertIsNone(log_without_moments(game))

    def test_a_no_recon_first_line_leaves_versions_unchecked(self):
        def no_recon_first(game):
            path = os.path.join(game, "bbsinfo.lst")
            with open(path, "rb") as f:
                lines = f.read().split(b"\r\n")
            header, bbs, rest = lines[0], lines[1:9], lines[9:]
            with open(path, "wb") as f:
                f.write(b"\r\n".join([header, bbs[2]] + bbs[:2] + bbs[3:] + rest))
        game, code, out = self.run_example("no-recon-first", no_recon_first)
        self.assertEqual(0, code, out)
        lines = out.decode("utf-8").splitlines()
        for version in ("1.21", "1.19", "1.21", "1.20b"):  # BBSes 1, 4, 5 and 7
            self.assertIn("   Version # : %s - not checked" % version, lines)
        self.assertFalse([l for l in lines if "Version Number is Wrong" in l])
        with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
            reasons = [e[2] for e in harness.log_entries(f.read())]
        self.assertEqual(["No Recon's", "Old Recon", "Old Recon"], reasons)
        summary = ("8 BBSes: 4 passed, 3 reminders written (1 held), 1 without a netmail "
                   "address; versions not checked")
        self.assertEqual(summary, harness.last_line(out, summary))


if __name__ == "__main__":
    harness.main()
