# SPDX-License-Identifier: GPL-2.0-or-later
"""The audit's reminders and log, byte for byte, from full runs of the built
binary (plain output, so no pauses): the example league with its Email.dat
and HOLD.dat, a league built to exercise the overrides, the hold list and
the node list's first-word rule, and the ways a run fails."""
import datetime
import os
import unittest

import harness
from harness import ago, crlf, failure_of, game_dir, log_entries, report_line, run_plain
from league_fixture import (HELD, NORMAL, SIGNATURE, expected_header, kludges,
                            league, message_files, moment_of_header, read_message, report,
                            section_text, with_codes)


class AuditMessagesTest(harness.TempDirTest):

    def run_audit(self, game):
        before = datetime.datetime.now().replace(microsecond=0)
        code, out = run_plain(game)
        after = datetime.datetime.now() + datetime.timedelta(seconds=1)
        self.window = (before, after)
        return code, out

    def assert_in_window(self, moment):
        self.assertLessEqual(self.window[0], moment)
        self.assertLessEqual(moment, self.window[1])

    def assert_messages(self, game, expected):
        """Each expected message (name, to, subject, dest, point, dest net and
        node, attribute, text) stored as the writer lays it out, and no other."""
        self.assertEqual([e[0] for e in expected], message_files(game)[-len(expected):])
        for name, to_name, subject, dest, point, net_node, attribute, text in expected:
            m = read_message(game, name)
            self.assert_in_window(moment_of_header(m["date_time"]))
            self.assertEqual(
                expected_header(self.from_name, to_name, subject, net_node[0], net_node[1],
                                attribute, m["date_time"]),
                m["raw_header"], name)
            self.assertEqual((kludges(dest, point) + SIGNATURE + text).encode("latin-1"),
                             m["body"], name)

    def test_full_run_of_the_example_league(self):
        game = game_dir(self.tmp, {"netmail/41.msg": b"an earlier message",
                                   "TOVAN.LOG": b"earlier line\r\n\x1a"}, example=True)
        code, out = self.run_audit(game)
        self.assertEqual(0, code, out)
        with open(os.path.join(game, "TOVAN.CFG"), encoding="latin-1", newline="") as f:
            cfg = f.read().split("\r\n")
        old, none, version = (section_text(cfg, m) for m in (":OLDRECON:", ":NORECON:",
                                                                 ":VERSION:"))
        # The example's texts hold codes, each replaced by the value for its BBS.
        shared = {"LIMIT": "14", "COORDINATOR": "Hollis Brand", "LEAGUEVERSION": "1.21"}

        def codes(text, bbs, number, sysop, days=None, version=None):
            return with_codes(text, dict(shared, BBS=bbs, NUMBER=number, SYSOP=sysop,
                                         DAYS=str(days), LASTRECON=ago(days or 0),
                                         VERSION=version))

        self.from_name = "Mok League 42 LC"
        self.assert_messages(game, [
            ("42.msg", "Mok SysOp", "League recon is out of date", "1:234/10", 0, (234, 10),
             NORMAL, codes(old, "Night Owl BBS", "2", "Mok SysOp", 20)),
            ("43.msg", "Mok SysOp", "No league recon received", "2:250/100", 0, (250, 100),
             NORMAL, codes(none, "Midnight Express", "3", "Mok SysOp")),
            ("44.msg", "Mok SysOp", "Wrong game version", "1:234/21", 0, (234, 21), NORMAL,
             codes(version, "Lighthouse Point", "4", "Mok SysOp", version="1.19")),
            ("45.msg", "Dana Wells", "League recon is out of date", "1:234/77", 0, (234, 77),
             HELD, codes(old, "Harbor Lights BBS", "6", "Dana Wells", 31)),
            ("46.msg", "Mok SysOp", "Wrong game version", "2:250/100", 5, (250, 100), NORMAL,
             codes(version, "Pointy Hat", "7", "Mok SysOp", version="1.20b")),
        ])
        self.assertEqual(["41.msg", "42.msg", "43.msg", "44.msg", "45.msg", "46.msg"],
                         message_files(game))

        # BBS 8 is in neither the node list nor Email.dat: no message, no log line.
        lines = out.decode("utf-8").splitlines()
        at = lines.index("    No valid netmail address for BBS 8, no message written!")
        self.assertEqual("    BBS 8 is not in MOnodes.dat", lines[at + 1])
        self.assertEqual("8 BBSes: 2 passed, 5 reminders written (1 held), "
                         "1 without a netmail address", lines[-1])

        with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
            log = f.read()
        self.assertTrue(log.startswith(b"earlier line\r\n"))
        self.assertNotIn(b"\x1a", log)  # written over by the first new line
        entries = log_entries(log[len(b"earlier line\r\n"):])
        self.assertEqual([
            ("Mok SysOp at 1:234/10", "Old Recon"),
            ("Mok SysOp at 2:250/100", "No Recon's"),
            ("Mok SysOp at 1:234/21", "Wrong Version"),
            ("Dana Wells at 1:234/77", "Old Recon"),
            ("Mok SysOp at 2:250/100.5", "Wrong Version"),
        ], [e[1:] for e in entries])
        for moment, _, _ in entries:
            self.assert_in_window(moment)

    def test_overrides_hold_list_and_node_lookup(self):
        nodes = [
            "2", "Bravo BBS", "1:1/2",
            "3", "Charlie", "1:1/3",
            "5", "Echo", "1:1/5",
            "70", "Seventy", "1:1/70",        # first word 70: not BBS 7
            "8", "7 Seas Tavern", "1:1/8",    # first word 7: BBS 7 is found here,
            "2:2/7",                          # and the two lines after it taken
            "7", "Golf", "1:1/7",
        ]
        email = crlf(
            "; name|recipient|address",
            ";Bravo BBS|Remark|9:9/9",
            "  Bravo BBS\t|  Bob Brave\t|1:1/20 ",  # every field trimmed
            "Bravo BBS|Second|1:1/21",            # the first match wins
            "Charlie|Carl|1:1/30",
            "Delta|Dee|1:1/40",                   # Delta is not in the node list
            "echo|Lower|1:1/55",                  # other case: no match
            "Foxtrot|Fox|1:1/6|old",              # the address runs to the end
        )
        hold = crlf("; held", "1:1/2", "  1:1/30  ")  # 1:1/2 is Bravo's before its override
        bbs = [report_line(1, "Home", ago(0), "1.0")] + [
            report_line(n, name, ago(30), "1.0")
            for n, name in ((2, "Bravo"), (3, "Charlie"), (4, "Delta"), (5, "Echo"),
                            (6, "Foxtrot"), (7, "Golf"))]
        game = league(self.tmp, bbs, nodes, {
            "EMAIL.DAT": email, "hold.dat": hold,
            "netmail/7.msg": b"x", "netmail/README.msg": b"x"})
        code, out = self.run_audit(game)
        self.assertEqual(0, code, out)
        text = "Your recon is old.\r\n" + " \r\n" * 3
        self.from_name = "Mok League 7 LC"
        self.assert_messages(game, [
            ("8.msg", "Bob Brave", "Old recon", "1:1/20", 0, (1, 20), NORMAL, text),
            ("9.msg", "Carl", "Old recon", "1:1/30", 0, (1, 30), HELD, text),
            ("10.msg", "Dee", "Old recon", "1:1/40", 0, (1, 40), NORMAL, text),
            ("11.msg", "Mok SysOp", "Old recon", "1:1/5", 0, (1, 5), NORMAL, text),
            ("12.msg", "Mok SysOp", "Old recon", "2:2/7", 0, (2, 7), NORMAL, text),
        ])
        lines = out.decode("utf-8").splitlines()
        # Foxtrot's override gives no address: no message, so no override line.
        self.assertEqual(3, lines.count("Using Email Address to Write"))
        self.assertEqual(1, lines.count("    Putting Message on HOLD"))
        self.assertIn("    Message Written to Bob Brave 1:1/20", lines)
        at = lines.index("    No valid netmail address for BBS 6, no message written!")
        self.assertEqual('    Email.dat gives "1:1/6|old" for BBS 6, which is not zone:net/node',
                         lines[at + 1])
        with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
            entries = log_entries(f.read())
        self.assertEqual(["Bob Brave at 1:1/20", "Carl at 1:1/30", "Dee at 1:1/40",
                          "Mok SysOp at 1:1/5", "Mok SysOp at 2:2/7"],
                         [e[1] for e in entries])

    def test_the_last_game_found_is_the_leagues(self):
        # MOK.EXE and QZ.EXE side by side: both refresh, and QZ.EXE names the
        # node list and the names of the reminders.
        bbs = [report_line(1, "Home", ago(0), "1.0"), report_line(2, "Two", ago(30), "1.0")]
        game = league(self.tmp, bbs, ["2", "Two", "1:1/2"], {
            "QZ.EXE": "", "QZ": harness.REWRITING_GAME,
            "QZnodes.dat": crlf("1", "Home", "1:234/5", "2", "Two", "3:3/2")})
        os.chmod(os.path.join(game, "QZ"), 0o755)
        code, out = self.run_audit(game)
        self.assertEqual(0, code, out)
        self.from_name = "Qz League 7 LC"
        self.assert_messages(game, [
            ("2.msg", "Qz SysOp", "Old recon", "3:3/2", 0, (3, 2), NORMAL,
             "Your recon is old.\r\n" + " \r\n" * 3)])
        with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
            self.assertEqual(["Qz SysOp at 3:3/2"], [e[1] for e in log_entries(f.read())])

    def test_the_list_ends_at_the_first_empty_line(self):
        # A list that ends at once lists no BBS: the run sends nothing.
        late = report_line(2, "Two", ago(30), "1.0")
        for remark, lines in (("header only", []), ("an empty line first", ["", late])):
            with self.subTest(remark):
                tmp = os.path.join(self.tmp, remark.replace(" ", "_"))
                os.makedirs(tmp)
                game = league(tmp, lines, ["2", "Two", "1:1/2"])
                code, out = run_plain(game)
                self.assertEqual(1, code, out)
                self.assertIn(b"-We have the information starting to Process-", out)
                self.assertNotIn(b"BBS Number", out)
                self.assertTrue(out.endswith(b"bbsinfo.lst lists no BBS; nothing was sent.\n"))
                self.assertEqual([], message_files(game))

    def test_failures_end_with_their_error(self):
        good = [report_line(1, "Home", ago(0), "1.0"), report_line(2, "Two", ago(30), "1.0")]
        cases = [
            # remark, files changed, error text, messages that stay
            ("no bbs.cfg", {"bbs.cfg": None}, "File not found", 0),
            ("node list of two lines", {"MOnodes.dat": crlf("1", "Home")},
             "Input past end of file", 0),
            ("bbs.cfg of five lines", {"bbs.cfg": crlf("C", "H", "1:234/5", "x", "netmail")},
             "Input past end of file", 0),
            ("empty league report", {"bbsinfo.lst": ""}, "Input past end of file", 0),
            ("no TOVAN.CFG", {"TOVAN.CFG": None}, "File not found", 0),
            # Every line is judged before the first message: none is written.
            ("unreadable date after a failing BBS",
             {"bbsinfo.lst": report(*good, report_line(3, "Three", "99/99/1997", "1.0"))},
             "Illegal function call", 0),
        ]
        for remark, files, error, kept in cases:
            with self.subTest(remark):
                tmp = os.path.join(self.tmp, remark.replace(" ", "_"))
                os.makedirs(tmp)
                game = league(tmp, good, ["2", "Two", "1:1/2"], files)
                code, out = run_plain(game)
                self.assertEqual(255, code, out)
                self.assertEqual((error, "TOVAN   "), failure_of(out), out)
                self.assertEqual(kept, len(message_files(game)))
                log = os.path.join(game, "TOVAN.LOG")
                if kept:
                    with open(log, "rb") as f:
                        self.assertEqual(kept, len(log_entries(f.read())))
                else:
                    self.assertFalse(os.path.exists(log))


if __name__ == "__main__":
    harness.main()
