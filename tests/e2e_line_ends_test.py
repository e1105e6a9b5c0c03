# SPDX-License-Identifier: GPL-2.0-or-later
"""The league's files as editors on every system save them: the example league
with all its files in CR LF, LF, CR, mixed, and with a UTF-8 byte-order mark,
gives the same messages and log lines byte for byte; the age limit of
TOVAN.CFG line 1 is read or refused before anything is sent; and a line of
blanks ends the list of BBSes."""
import os

import harness
from harness import failure_of, run_plain
from league_fixture import message_files

BOM = b"\xef\xbb\xbf"
# The files read by lines, the hold file included (one whose moment is long
# past: every run reads it and deletes it).
LINE_FILES = ["bbs.cfg", "MOnodes.dat", "bbsinfo.lst", "TOVAN.CFG", "Email.dat", "HOLD.dat",
              "TOVAN.rst"]
PAST_HOLD = b" 1"


def example_game(tmp, name="game"):
    """The example league with a game that leaves its report alone, so that
    a test can rewrite the report; and a hold file long past."""
    path = harness.quiet_example(tmp, name)
    with open(os.path.join(path, "TOVAN.rst"), "wb") as f:
        f.write(PAST_HOLD)
    return path


def rewrite(path, convert):
    """Every line file of the game through convert(lines, data) -> bytes,
    where lines are the file's CR LF lines."""
    for name in LINE_FILES:
        full = os.path.join(path, name)
        with open(full, "rb") as f:
            data = f.read()
        lines = data.split(b"\r\n")
        if lines and lines[-1] == b"":
            lines.pop()
        with open(full, "wb") as f:
            f.write(convert(lines, data))


def ended(end):
    return lambda lines, data: b"".join(line + end for line in lines)


def mixed(lines, data):
    """Every third line end of each kind, the last line without one."""
    ends = [b"\n", b"\r", b"\r\n"]
    return b"".join(line + (ends[i % 3] if i < len(lines) - 1 else b"")
                    for i, line in enumerate(lines))


VARIANTS = [
    ("LF", ended(b"\n")),
    ("CR", ended(b"\r")),
    ("mixed", mixed),
    ("byte-order mark", lambda lines, data: BOM + data),
    ("byte-order mark and LF", lambda lines, data: BOM + ended(b"\n")(lines, data)),
]

def outcome(path):
    """What a run leaves, apart from the date and time: the exit code, each
    message with its header's date field blanked, the log with its moments
    blanked, the screen's text, and whether the hold file is gone."""
    code, out = run_plain(path)
    hold_gone = not os.path.exists(os.path.join(path, "TOVAN.rst"))
    return (code, harness.messages_without_moments(path), harness.log_without_moments(path), out,
            hold_gone)


class LineEndsTest(harness.TempDirTest):

    def test_every_line_end_and_a_byte_order_mark_give_the_same_run(self):
        reference = outcome(example_game(self.tmp, "crlf"))
        code, messages, log, out, hold_gone = reference
        self.assertEqual(0, code, out)
        self.assertEqual(5, len(messages))
        self.assertEqual(5, log.count(b"\r\n"))
        self.assertTrue(hold_gone)
        for label, convert in VARIANTS:
            with self.subTest(label):
                path = example_game(self.tmp, label)
                rewrite(path, convert)
                got = outcome(path)
                self.assertEqual(reference[0], got[0], got[3])
                for name, want in reference[1].items():
                    self.assertEqual(want, got[1].get(name), name)
                self.assertEqual(sorted(reference[1]), sorted(got[1]))
                self.assertEqual(reference[2], got[2])  # the log, CR LF as before
                # what the screen said
                self.assertEqual(harness.without_run_line(reference[3]),
                                 harness.without_run_line(got[3]))
                self.assertTrue(got[4])

    def test_line_of_blanks_ends_the_list_of_bbses(self):
        for last in [b"   ", b" \t ", b"\t"]:
            with self.subTest(last=last):
                path = example_game(self.tmp, "blank%d" % len(os.listdir(self.tmp)))
                with open(os.path.join(path, "bbsinfo.lst"), "ab") as f:
                    f.write(last + b"\r\n" + b"  9 After The Blank Line" + b"\r\n")
                code, out = run_plain(path)
                self.assertEqual(0, code, out)
                self.assertNotIn(b"BBS Number : )", out)
                self.assertNotIn(b"After The Blank", out)
                self.assertEqual(5, len(message_files(path)))


class AgeLimitTest(harness.TempDirTest):

    def with_first_line(self, first, name):
        path = example_game(self.tmp, name)
        cfg = os.path.join(path, "TOVAN.CFG")
        with open(cfg, "rb") as f:
            lines = f.read().split(b"\r\n")
        lines[0] = first
        with open(cfg, "wb") as f:
            f.write(b"\r\n".join(lines))
        return path

    def test_limit_not_above_zero_ends_the_run_before_the_audit(self):
        for first, shown in [(b"0", "0"), (b"days", "day"), (b"-14", "-14"), (b"", "")]:
            with self.subTest(first=first):
                path = self.with_first_line(first, "limit-%r" % first)
                code, out = run_plain(path)
                self.assertEqual(255, code, out)
                self.assertEqual(("Illegal function call", "TOVAN   "), failure_of(out))
                text = out.decode()
                self.assertIn('\nTOVAN.CFG line 1: the age limit "%s" is not a number of days '
                              'above 0\n' % shown, text)
                self.assertNotIn("BBS Number", text)
                self.assertEqual([], message_files(path))
                self.assertFalse(os.path.exists(os.path.join(path, "TOVAN.LOG")))

    def test_byte_order_mark_and_fraction(self):
        path = self.with_first_line(BOM + b"14  days: a last recon this old", "bom")
        code, out = run_plain(path)
        self.assertEqual(0, code, out)
        self.assertIn(b"    Old Recon was dectected, Older than 13 days.", out)
        self.assertEqual(5, len(message_files(path)))

        # Half a day: a recon of today passes, one of yesterday or before is old.
        path = self.with_first_line(b".5", "half")
        code, out = run_plain(path)
        self.assertEqual(0, code, out)
        lines = out.decode().splitlines()
        self.assertIn("    Old Recon was dectected, Older than-.5 days.", lines)
        self.assertIn(" 0 Days old  - OK", "\n".join(lines))
        # BBS 1 passes; 2, 4, 5, 6, 7 are old, 3 has none, 8 has no address.
        self.assertEqual(6, len(message_files(path)))


if __name__ == "__main__":
    harness.main()
