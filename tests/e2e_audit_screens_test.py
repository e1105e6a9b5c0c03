# SPDX-License-Identifier: GPL-2.0-or-later
"""The confirmation and audit screens of the built binary in a real 80x25
pseudo-terminal, read back through pyte: the pass lines and their marks, the
not-coordinator screen, the audit's header, one block per verdict with its
colours, the clearing of the list area, and league text that must show as
glyphs rather than act on the terminal.

The example league is watched while it runs: every pause of a second leaves
the screen still, and each still screen is kept, so the block of every BBS
is seen as it stood during its pause. Other runs type a key at once, which
ends the pause it comes in and every later one."""
import os
import signal
import time

import harness
from harness import ago, crlf, game_dir, report_line, run_plain, run_terminal
from league_fixture import league

PASS = "Conferming that you are the LC Pass %d"
REFUSAL = [" You are not the LC as far as we are showing ",
           " If this is a Mistake you need to read the Doc's ",
           " came with this Program! "]


def run_watched(cwd, idle=0.35, timeout=60):
    """Runs tovan in a pseudo-terminal without typing anything and gives
    (exit code, screens): the screen each time the output stood still for
    `idle` seconds, and the last one."""
    import pyte
    pid, fd = harness.spawn_in_terminal(cwd)
    raw, stills = bytearray(), []
    start = last = time.time()
    status = None
    while status is None:
        if time.time() - start > timeout:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            raise AssertionError("tovan did not end within %ss" % timeout)
        data = harness.read_terminal(fd)
        if data:
            raw += data
            last = time.time()
            continue
        if time.time() - last >= idle and (not stills or stills[-1] != len(raw)):
            stills.append(len(raw))
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = st
    os.close(fd)
    stills.append(len(raw))

    def screen_of(length):
        screen = harness.pc_screen()
        pyte.ByteStream(screen).feed(bytes(raw[:length]))
        return harness.Screen(screen, bytes(raw[:length]))
    return os.waitstatus_to_exitcode(status), [screen_of(n) for n in stills]


class ScreenChecks:
    def assert_row(self, screen, row, segments, column=1):
        """The row holds the segments (text, colour) one after the other from
        `column`, and nothing after them up to column 75."""
        for text, colour in segments:
            self.assertEqual(text, screen.row_text(row)[column - 1:column - 1 + len(text)],
                             "row %d:\n%s" % (row, screen.text()))
            for c in range(column, column + len(text)):
                if text[c - column] != " ":
                    self.assertEqual(colour, screen.fg(row, c),
                                     "colour of %r in row %d column %d" % (text, row, c))
                self.assertEqual(0, screen.bg(row, c))
            column += len(text)
        self.assertEqual("", screen.row_text(row)[column - 1:75].rstrip(), "row %d" % row)

    def assert_block(self, screen, row, block):
        for offset, segments in enumerate(block):
            self.assert_row(screen, row + offset, segments)

    def assert_blank(self, screen, rows, last_column=75):
        for row in rows:
            self.assertEqual("", screen.row_text(row)[:last_column].rstrip(),
                             "row %d:\n%s" % (row, screen.text()))


def bbs_line(number, name):
    return [("BBS Number : ", 9), ("%d) " % number, 15), (name, 14)]


def recon_line(days, verdict):
    good = verdict == " - OK"
    return [("   Last Recon: ", 9), (ago(days), 15), (" %d Days old " % days, 14),
            (verdict, 10 if good else 12)]


def version_line(version, verdict):
    return [("   Version # : ", 9), (version, 15), (verdict, 10 if verdict == " - OK" else 12)]


def red(text):
    return [(text, 12)]


def written(recipient):
    return [("    Message Written to ", 15), (recipient, 10)]


OLD = [red("    Old Recon was dectected, Older than 13 days."),
       red("    Recon out of date. Writing Message!")]


def wrong_version(version):
    return [red("    Sysop is Running Version " + version),
            red("    We are running Version 1.21"),
            red("    Version Number is Wrong. Writing Message!")]


# The example league's blocks, with the row each begins on: blocks that
# leave the cursor below row 15 clear rows 6 to 23 for the next one.
EXAMPLE_BLOCKS = [
    (6, [bbs_line(1, "The Crystal Cavern"), recon_line(0, " - OK"),
         version_line("1.21", " - OK")]),
    (9, [bbs_line(2, "Night Owl BBS"), recon_line(20, " - Failed"), *OLD,
         written("Mok SysOp 1:234/10")]),
    (14, [bbs_line(3, "No Recons Recieved"), red("    No Recons Recived. Writing Message!"),
          written("Mok SysOp 2:250/100")]),
    (6, [bbs_line(4, "Lighthouse Point"), recon_line(2, " - OK"),
         version_line("1.19", " - Failed"), *wrong_version("1.19"),
         written("Mok SysOp 1:234/21")]),
    (13, [bbs_line(5, "Copper Kettle"), recon_line(5, " - OK"), version_line("1.21", " - OK")]),
    (6, [bbs_line(6, "Harbor Lights BBS"), recon_line(31, " - Failed"), *OLD,
         [("Using Email Address to Write", 15)], [("    Putting Message on HOLD", 10)],
         written("Dana Wells 1:234/77")]),
    (13, [bbs_line(7, "Pointy Hat"), recon_line(3, " - OK"),
          version_line("1.20b", " - Failed"), *wrong_version("1.20b"),
          written("Mok SysOp 2:250/100.5")]),
    # No message is written: the verdict line says no more than the verdict.
    (6, [bbs_line(8, "Lost Signal"), recon_line(16, " - Failed"), OLD[0],
         red("    Recon out of date."),
         red("    No valid netmail address for BBS 8, no message written!"),
         [("    BBS 8 is not in MOnodes.dat", 7)]]),
]
EXAMPLE_SUMMARY = "8 BBSes: 2 passed, 5 reminders written (1 held), 1 without a netmail address"


class AuditScreensTest(harness.TempDirTest, ScreenChecks):

    def test_example_league_as_it_runs(self):
        code, screens = run_watched(game_dir(self.tmp, example=True))
        self.assertEqual(0, code)

        confirmed = [s for s in screens if s.find("LC Status Confermed!")][0]
        self.assert_row(confirmed, 4, [("Useing EMAIL.DAT to send Email", 15)])
        self.assert_row(confirmed, 5, [("Hold.Dat file found Will hold systems listed", 15)])
        for n in (1, 2, 3):
            self.assert_row(confirmed, 5 + n, [(PASS % n, 15), ("  -ok", 10)])
        self.assert_blank(confirmed, [9])
        self.assert_row(confirmed, 10, [("LC Status Confermed!", 12)])

        header = [s for s in screens if s.find("-We have the information")][0]
        self.assertEqual((2, 35), header.find(harness.title()))
        self.assert_row(header, 3, [("-We have the information starting to Process-", 15)], 18)
        self.assert_row(header, 4, [("Hello Hollis Brand League Coord for league 42", 13)], 18)
        self.assert_row(header, 5, [("-" * 76, 11)], 2)

        for number, (row, block) in enumerate(EXAMPLE_BLOCKS, start=1):
            with self.subTest(bbs=number):
                mark = "BBS Number : %d)" % number
                still = [s for s in screens if s.row_text(row).startswith(mark)][0]
                self.assert_block(still, row, block)
                # The header stays; below the block nothing is left, also
                # where a cleared block stood before.
                for r in (3, 4, 5):
                    self.assertEqual(header.row_text(r), still.row_text(r))
                self.assert_blank(still, range(row + len(block), 24))
        # The last block leaves the cursor on row 12; the summary stands there.
        last = screens[-1]
        self.assert_block(last, 6, EXAMPLE_BLOCKS[-1][1])
        self.assert_row(last, 12, [(EXAMPLE_SUMMARY, 15)])
        self.assert_blank(last, range(13, 24))

    def test_lines_of_reminders_not_written(self):
        # The second run of the day writes nothing: each failing block ends
        # at its verdict and says why, with no override or hold line; BBS 6
        # (an Email.dat override, held) shows it, on the screen as in plain
        # output. A dry run of the first still shows both.
        game = game_dir(self.tmp, example=True)
        code, dry = run_plain(game, ["--dry-run"])
        dry_lines = dry.decode().splitlines()
        at = dry_lines.index("BBS Number : 6) Harbor Lights BBS")
        self.assertEqual(["    Recon out of date. Would write message!",
                          "Using Email Address to Write", "    Putting Message on HOLD",
                          "    Message would be written to Dana Wells 1:234/77"],
                         dry_lines[at + 3:at + 7])
        self.assertEqual(0, run_plain(game)[0])
        code, out = run_plain(game)
        lines = out.decode().splitlines()
        at = lines.index("BBS Number : 6) Harbor Lights BBS")
        self.assertEqual(["    Recon out of date.", "    Already reminded today, no message written!",
                          "BBS Number : 7) Pointy Hat"], lines[at + 3:at + 6])
        for text in ("Writing Message!", "Using Email Address", "Putting Message on HOLD"):
            self.assertNotIn(text, out.decode())
        code, screens = run_watched(game)
        self.assertEqual(0, code)
        blocks = [(screen, row) for screen in screens for row in range(6, 24)
                  if screen.row_text(row).startswith("BBS Number : 6)")]
        screen, row = blocks[-1]
        self.assert_block(screen, row, [
            bbs_line(6, "Harbor Lights BBS"), recon_line(31, " - Failed"), OLD[0],
            red("    Recon out of date."),
            [("    Already reminded today, no message written!", 14)]])
        self.assertFalse(screen.row_text(row + 5).startswith(" "), screen.text())

    def test_not_coordinator_screens(self):
        cases = [
            # remark, files changed, failing pass, the line saying why
            ("no coord.key", {"coord.key": None}, 1, "coord.key is missing"),
            ("another address first in the node list",
             {"MOnodes.dat": crlf("1", "Home", "1:234/6")}, 2,
             "bbs.cfg line 3 gives 1:234/5, but the first entry of MOnodes.dat gives 1:234/6"),
            ("no league report", {"bbsinfo.lst": None}, 3,
             "bbsinfo.lst is missing: the refresh command did not write it"),
        ]
        for remark, files, failing, why in cases:
            with self.subTest(remark):
                tmp = os.path.join(self.tmp, str(failing))
                os.makedirs(tmp)
                game = league(tmp, [], extra=files)
                code, screen = run_terminal(game, keys=b"x")
                self.assertEqual(1, code)  # a refusal a script can see
                for n in range(1, failing):
                    self.assert_row(screen, 3 + n, [(PASS % n, 15), ("  -ok", 10)])
                self.assert_row(screen, 3 + failing, [(PASS % failing, 15)])
                for i, line in enumerate(REFUSAL):
                    self.assert_row(screen, 4 + failing + i, [(line.rstrip(), 15)])
                self.assert_row(screen, 7 + failing, [(why, 7)])
                # Plain output ends with the same lines.
                code, out = harness.run_plain(game)
                self.assertEqual(1, code)
                self.assertEqual([l.rstrip() for l in REFUSAL] + [why],
                                 out.decode("utf-8").splitlines()[-4:])

    def test_list_area_is_cleared_below_row_15_only(self):
        passing = [report_line(n, "Board %d" % n, ago(1), "1.0") for n in (1, 2, 3)]
        long_name = "Sysop " + "x" * 45  # "Message Written to" runs to column 80
        for extra_bbs, cleared in (([], False),
                                   ([report_line(4, "No Recons Recieved")], True)):
            with self.subTest(cleared=cleared):
                tmp = os.path.join(self.tmp, str(cleared))
                os.makedirs(tmp)
                game = league(tmp, passing + extra_bbs, ["4", "Four", "1:1/4"],
                              {"Email.dat": crlf("Four|%s|1:1/4" % long_name)})
                code, screen = run_terminal(game, keys=b"x")
                self.assertEqual(0, code)
                if not cleared:
                    # Three blocks of three lines leave the cursor on row 15.
                    for n in (1, 2, 3):
                        self.assert_row(screen, 3 * n + 3, bbs_line(n, "Board %d" % n))
                    continue
                # 75 blanks a row: columns 76 to 80 keep the written line's end;
                # the summary stands where the next block would have begun.
                self.assert_row(screen, 6, [("4 BBSes: 3 passed, 1 reminder written", 15)])
                self.assert_blank(screen, range(7, 24))
                self.assertEqual("1:1/4", screen.row_text(18)[75:])
                self.assertEqual("-" * 76, screen.row_text(5)[1:77])

    def test_no_league_version_and_an_address_that_is_none(self):
        # The first line is a no-recon line: no version to compare with. The
        # node list gives BBS 2 an address without its node.
        game = league(self.tmp, [report_line(2, "No Recons Recieved"),
                                 report_line(1, "Home", ago(0), "1.0")], ["2", "Two", "1:103"])
        code, screen = run_terminal(game, keys=b"x")
        self.assertEqual(0, code)
        summary = ("2 BBSes: 1 passed, 0 reminders written, 1 without a netmail address; "
                   "versions not checked")
        self.assert_block(screen, 6, [
            bbs_line(2, "No Recons Recieved"),
            red("    No Recons Recived."),
            red("    No valid netmail address for BBS 2, no message written!"),
            [('    MOnodes.dat line 4 gives "1:103" for BBS 2, which is not zone:net/node', 7)],
            bbs_line(1, "Home"), recon_line(0, " - OK"),
            [("   Version # : ", 9), ("1.0", 15), (" - not checked", 14)],
        ])
        # The summary runs on into the next row.
        self.assertEqual(summary, harness.joined_rows([screen.row_text(13).rstrip(),
                                                       screen.row_text(14).rstrip()]))
        self.assertEqual(15, screen.fg(13, 1))

    def test_league_text_shows_as_glyphs(self):
        hostile = "\x1b]0;PWNED\x07\x1b[2J"
        bbs = [report_line(1, "A" + hostile, ago(0), "\x1b[5m1.0"),
               report_line(2, "No Recons Recieved")]
        game = league(self.tmp, bbs, ["2", "Two", "1:1/2\t"],
                      {"Email.dat": crlf("Two|Joe\x1b[2J\x9b31m|1:1/2\t")},
                      coordinator="Coord " + "c" * 60)
        code, screen = run_terminal(game, keys=b"x")
        self.assertEqual(0, code)
        self.assertNotEqual("PWNED", screen.title)
        self.assertNotIn(b"PWNED\x07", screen.raw)
        self.assertNotIn(b"\x9b", screen.raw)
        # Nothing cleared the header; the bytes show as their glyphs.
        self.assertEqual((2, 35), screen.find(harness.title()))
        self.assert_row(screen, 6, bbs_line(1, "A\u2190]0;PWNED\u2022\u2190[2J"))
        self.assert_row(screen, 8, version_line("\u2190[5m1.0", " - OK"))
        self.assert_row(screen, 12, written("Joe\u2190[2J\u00a231m 1:1/2"))
        # A greeting too long to centre starts in column 1.
        self.assertTrue(screen.row_text(4).startswith("Hello Coord ccc"), screen.text())


if __name__ == "__main__":
    harness.main()
