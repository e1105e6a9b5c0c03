# SPDX-License-Identifier: GPL-2.0-or-later
"""Messages from the netmail writer, exported by a real tosser.

Debian's crashmail is set up with the mail directory as its *.msg netmail
area and a BinkleyTerm-style outbound, and exports what the writer wrote.
The packets it makes are read back (type 2+) to check that every message
reached its 4D destination, zone and point taken from the INTL and TOPT
lines, held ones into the hold flavour, with the names, subject and text as
written, and that each message file was deleted as Kill/Sent asks. A second
case uses crashmail's highwater mark in 1.msg.
"""
import glob
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

CRASHMAIL = harness.CRASHMAIL
OWN = "2:250/1"
NORMAL = 385  # private, kill/sent, local
HELD = 897    # the same and hold


class CrashmailTest(harness.TempDirTest):

    def setUp(self):
        super().setUp()
        self.netmail = os.path.join(self.tmp, "netmail")
        self.outbound = os.path.join(self.tmp, "out")
        for name in ("netmail", "out", "in", "work", "bad"):
            os.makedirs(os.path.join(self.tmp, name))
        self.log = os.path.join(self.tmp, "crashmail.log")

    def configure(self, highwater=False):
        t = self.tmp
        lines = [
            'SYSOP "League Coordinator"',
            'LOGFILE "%s"' % self.log,
            "LOGLEVEL 6",
            'DUPEFILE "%s/dupes" 200' % t,
            "DUPEMODE IGNORE",
            'INBOUND "%s/in"' % t,
            'OUTBOUND "%s"' % self.outbound,
            'TEMPDIR "%s/work"' % t,
            'CREATEPKTDIR "%s/work"' % t,
            'PACKETDIR "%s"' % self.outbound,
            'STATSFILE "%s/stats"' % t,
            "DEFAULTZONE 2",
            "ALLOWKILLSENT",
            "AKA " + OWN,
            'DOMAIN "FidoNet"',
            # Netmail is dropped unless a route matches: send everything direct.
            'ROUTE "*:*/*.*" "*:*/*.*" ' + OWN,
            'NETMAIL "NETMAIL" %s MSG "%s"' % (OWN, self.netmail),
            'AREA "BAD" %s MSG "%s/bad"' % (OWN, t),
        ]
        if highwater:
            lines.append("MSG_HIGHWATER")
        self.prefs = os.path.join(t, "crashmail.prefs")
        with open(self.prefs, "w") as f:
            f.write("\n".join(lines) + "\n")

    def write(self, to_name, subject, dest, attribute, text, from_name="League Coordinator"):
        p = subprocess.run(
            [harness.write_message_tool(), self.netmail, "1", from_name, to_name, subject, dest,
             OWN, str(attribute), text],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(0, p.returncode, p.stdout)
        return p.stdout.decode("latin-1").strip()

    def scan(self):
        p = subprocess.run([CRASHMAIL, "SETTINGS", self.prefs, "SCAN"], cwd=self.tmp,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        out = p.stdout.decode("latin-1")
        self.assertEqual(0, p.returncode, out)
        return out

    def packets(self):
        """Every outbound packet: relative path -> (destination, messages)."""
        found = {}
        for path in glob.glob(os.path.join(self.tmp, "out*", "**", "*.?ut"), recursive=True):
            with open(path, "rb") as f:
                found[os.path.relpath(path, self.tmp)] = harness.parse_packet(f.read())
        return found

    def message_files(self):
        return sorted(n for n in os.listdir(self.netmail))

    def expect_exported(self, packets, packet_name, destination, sent):
        """The packet holds exactly the message as written, to its 4D address."""
        self.assertIn(packet_name, packets, "packets made: %s" % sorted(packets))
        got_destination, messages = packets[packet_name]
        self.assertEqual(destination, got_destination, packet_name)
        self.assertEqual(1, len(messages), packet_name)
        m = messages[0]
        self.assertEqual(sent["to_stored"], m["to"])
        self.assertEqual(sent["from_stored"], m["from"])
        self.assertEqual(sent["subject_stored"], m["subject"])
        self.assertEqual(destination[1:3], m["dest_2d"])
        self.assertEqual((250, 1), m["orig_2d"])
        # Our control lines and text come first, whole; the tosser only adds
        # control lines of its own (its Via line) after them.
        self.assertTrue(m["text"].startswith(sent["body"]), m["text"])
        for line in m["text"][len(sent["body"]):].split(b"\r"):
            self.assertTrue(line == b"" or line.startswith(b"\x01"), m["text"])
        self.assertEqual(bool(sent["attribute"] & 0x200), bool(m["attribute"] & 0x200),
                         "hold flag of %s" % packet_name)
        return m

    def test_every_message_reaches_its_destination(self):
        self.configure()
        long_from = "  " + "F" * 40 + "  "
        long_to = "Joe Sysop of the League of Lagging Boards, Inc."
        long_subject = "Your recon is old: " + "s" * 70
        cases = [
            # packet, destination, INTL/TOPT lines as written, the message
            ("out/00fa0064.out", (2, 250, 100, 0), b"\x01INTL 2:250/100 2:250/1\r",
             dict(to_name="  Joe  Sysop ", subject="Old recon", dest="2:250/100",
                  attribute=NORMAL, text="Hello Joe,\rYour recon is 19 days old.\r")),
            ("out/00fa0064.pnt/00000005.out", (2, 250, 100, 5),
             b"\x01INTL 2:250/100 2:250/1\r\x01TOPT 5\r",
             dict(to_name="Ann Point", subject="No recon", dest="2:250/100.5",
                  attribute=NORMAL, text="No recon from you yet.\r")),
            ("out.001/007b002d.pnt/00000006.hut", (1, 123, 45, 6),
             b"\x01INTL 1:123/45 2:250/1\r\x01TOPT 6\r",
             dict(to_name="Held Sysop", subject="Wrong version", dest="1:123/45.6",
                  attribute=HELD, text="Please update.\r")),
            ("out/00fa0000.out", (2, 250, 0, 0), b"\x01INTL 2:250/0 2:250/1\r",
             dict(to_name=long_to, subject=long_subject, dest="2:250/0", attribute=NORMAL,
                  text="To the host, with long names.\r", from_name=long_from)),
        ]
        written = []
        for _, _, lines, message in cases:
            written.append(self.write(**message))
            message["body"] = lines + b"\x01FLAGS \r" + message["text"].encode("latin-1")
            message["to_stored"] = message["to_name"].strip()[:35].encode("latin-1")
            message["from_stored"] = message.get(
                "from_name", "League Coordinator").strip()[:35].encode("latin-1")
            message["subject_stored"] = message["subject"].strip()[:71].encode("latin-1")
        self.assertEqual([os.path.join(self.netmail, "%d.msg" % n) for n in range(2, 6)],
                         written)

        out = self.scan()
        self.assertIn("4 messages exported", out)
        self.assertEqual(4, out.count("Deleting message with KILLSENT flag"), out)
        self.assertEqual([], self.message_files(), "message files left after export")
        packets = self.packets()
        self.assertEqual(len(cases), len(packets), sorted(packets))
        for packet_name, destination, _, message in cases:
            self.expect_exported(packets, packet_name, destination, message)
        held = packets["out.001/007b002d.pnt/00000006.hut"][1][0]
        self.assertEqual(b"Held Sysop", held["to"])
        cut = packets["out/00fa0000.out"][1][0]
        self.assertEqual(35, len(cut["to"]))
        self.assertEqual(b"F" * 35, cut["from"])
        self.assertEqual(71, len(cut["subject"]))

    def test_highwater_mark_keeps_later_messages_exported(self):
        self.configure(highwater=True)
        first = [self.write("Joe Sysop", "First %d" % i, "2:250/100", NORMAL, "One.\r")
                 for i in (1, 2)]
        self.assertEqual([os.path.join(self.netmail, n) for n in ("2.msg", "3.msg")], first)
        self.assertIn("2 messages exported", self.scan())
        self.assertEqual(["1.msg"], self.message_files())
        with open(os.path.join(self.netmail, "1.msg"), "rb") as f:
            mark = f.read()
        self.assertEqual(3, struct.unpack_from("<H", mark, 184)[0], "the tosser's mark")

        # The directory now holds only the mark: the next message goes above it.
        later = self.write("Joe Sysop", "Later", "2:250/100", NORMAL, "Two.\r")
        self.assertEqual(os.path.join(self.netmail, "4.msg"), later)
        self.assertIn("1 message exported", self.scan())
        self.assertEqual(["1.msg"], self.message_files())
        subjects = [m["subject"] for _, messages in self.packets().values() for m in messages]
        self.assertEqual(sorted([b"First 1", b"First 2", b"Later"]), sorted(subjects))


def main():
    harness.skip_unless(os.path.exists(CRASHMAIL),
                        "crashmail is not installed (apt-get install crashmail)")
    harness.skip_unless_built(harness.write_message_tool())
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
