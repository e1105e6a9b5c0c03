# SPDX-License-Identifier: GPL-2.0-or-later
"""Entries matched as entries and addresses compared as addresses, on the
example league: a BBS whose name in the node list begins with another BBS's
number hides no entry, and an address written with leading zeros or a point
0 is the same address wherever it is compared (bbs.cfg against the node
list, HOLD.dat, the day's log), while the screen, the log and the messages
keep what the files say."""
import datetime
import os

import harness
from harness import crlf, log_without_moments, messages_without_moments, run_plain

# The example league's node list, an entry a line: number, name, address.
EXAMPLE_NODES = [
    ("1", "The Crystal Cavern", "1:234/5"),
    ("2", "Night Owl BBS", "1:234/10"),
    ("3", "Midnight Express", "2:250/100"),
    ("4", "Lighthouse Point", "1:234/21"),
    ("5", "Copper Kettle", "1:234/30"),
    ("6", "Harbor Lights BBS", "1:234/40"),
    ("7", "Pointy Hat", "2:250/100.5"),
]


def node_list(entries):
    return crlf(*[line for entry in entries for line in entry])


def text_lines(out):
    return harness.without_run_line(out).decode("utf-8").splitlines()


def intl_lines(game):
    """What the INTL line of every message written names (destination and
    origin), by file name."""
    found = {}
    directory = os.path.join(game, "netmail")
    for name in os.listdir(directory):
        if name.lower().endswith(".msg"):
            with open(os.path.join(directory, name), "rb") as f:
                found[name] = harness.parse_stored_message(f.read())["intl"].decode("latin-1")
    return found


class NodeEntryTest(harness.TempDirTest):

    def test_a_name_that_begins_with_a_number_hides_no_entry(self):
        # BBS 7 is named "8 Ball Saloon" in the node list; BBS 8, whose
        # entry follows, right after it or past another entry, is reminded
        # at its own address, and BBS 7 at its own still.
        saloon = ("7", "8 Ball Saloon", "2:250/100.5")
        eight = ("8", "Lost Signal", "1:234/80")
        layouts = {
            "right before": EXAMPLE_NODES[:6] + [saloon, eight],
            "an entry between": EXAMPLE_NODES[:6] + [saloon, ("9", "Far Away", "1:234/90"),
                                                     eight],
        }
        for remark, entries in layouts.items():
            with self.subTest(remark):
                game = harness.game_dir(os.path.join(self.tmp, remark),
                                        {"MOnodes.dat": node_list(entries)}, example=True)
                code, out = run_plain(game)
                self.assertEqual(0, code, out)
                lines = text_lines(out)
                self.assertIn("    Message Written to Mok SysOp 1:234/80", lines)
                self.assertIn("    Message Written to Mok SysOp 2:250/100.5", lines)
                self.assertNotIn("No valid netmail address", out.decode("utf-8"))
                self.assertEqual("8 BBSes: 2 passed, 6 reminders written (1 held)", lines[-1])
                intl = intl_lines(game)
                self.assertIn("1:234/80 1:234/5", intl.values())
                self.assertEqual(6, len(intl))
                with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
                    reminders = [e[1:] for e in harness.log_entries(f.read())]
                self.assertIn(("Mok SysOp at 1:234/80", "Old Recon"), reminders)

    def test_without_any_address_the_line_with_the_number_is_named(self):
        # No line with BBS 8's number has an address: the detail line names
        # the first of them, the saloon's name line (line 20).
        entries = EXAMPLE_NODES[:6] + [("7", "8 Ball Saloon", "2:250/100.5"),
                                       ("8", "Lost Signal", "1:234")]
        game = harness.game_dir(self.tmp, {"MOnodes.dat": node_list(entries)}, example=True)
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        lines = text_lines(out)
        at = lines.index("    No valid netmail address for BBS 8, no message written!")
        self.assertEqual('    MOnodes.dat line 20 gives "8" for BBS 8, which is not '
                         'zone:net/node', lines[at + 1])


class AddressTextTest(harness.TempDirTest):

    def run_example(self, name, files):
        game = harness.quiet_example(self.tmp, name)
        for file_name, content in files.items():
            with open(os.path.join(game, file_name), "wb") as f:
                f.write(content.encode("latin-1"))
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        return game, out

    def test_an_address_written_otherwise_is_the_same_address(self):
        clean, clean_out = self.run_example("clean", {})
        self.assertIn("    Putting Message on HOLD", text_lines(clean_out))
        with open(os.path.join(clean, "bbs.cfg"), encoding="latin-1", newline="") as f:
            config = f.read().split("\r\n")

        self.assertEqual("1:234/5", config[2])

        def with_address(address):
            return "\r\n".join(config[:2] + [address] + config[3:])

        # Each edit gives the clean run's screen, messages and log: the hold
        # of Harbor Lights (1:234/77 by Email.dat), and the confirmation of
        # this system (1:234/5, the node list's first address).
        variants = [
            ("HOLD.dat with leading zeros", {"HOLD.dat": crlf("1:234/077")}),
            ("HOLD.dat with point 0", {"HOLD.dat": crlf("1:234/77.0")}),
            ("bbs.cfg with leading zeros", {"bbs.cfg": with_address("01:234/005")}),
            ("bbs.cfg with point 0", {"bbs.cfg": with_address("1:234/5.0")}),
        ]
        for number, (remark, files) in enumerate(variants):
            with self.subTest(remark):
                game, out = self.run_example(str(number), files)
                self.assertEqual(text_lines(clean_out), text_lines(out))
                self.assertEqual(messages_without_moments(clean), messages_without_moments(game))
                self.assertEqual(log_without_moments(clean), log_without_moments(game))

        # Another point is another address: nothing is held.
        game, out = self.run_example("point", {"HOLD.dat": crlf("1:234/77.1")})
        self.assertNotIn("    Putting Message on HOLD", text_lines(out))

    def test_a_reminder_logged_with_leading_zeros_counts_as_todays(self):
        # Night Owl BBS (1:234/10) was reminded today, the log line written
        # with the address as 1:234/010.
        today = datetime.date.today().strftime("%m-%d-%Y")
        line = today + " 00:00:01 Message sent to Mok SysOp at 1:234/010 For:Old Recon\r\n"
        game, out = self.run_example("logged", {"TOVAN.LOG": line})
        lines = text_lines(out)
        self.assertIn("    Already reminded today, no message written!", lines)
        self.assertNotIn("1:234/10 1:234/5", intl_lines(game).values())
        self.assertEqual(4, len(intl_lines(game)))
        with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
            self.assertTrue(f.read().startswith(line.encode()))


if __name__ == "__main__":
    harness.main()
