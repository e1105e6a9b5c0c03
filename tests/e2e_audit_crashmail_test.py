# SPDX-License-Identifier: GPL-2.0-or-later
"""A full run of the example league, handed to a real tosser as the README's
"Handing the messages to a tosser" says: its crashmail configuration and
its commands, taken from the README as written (their /home/bbs a folder of
the test's), make Debian's crashmail export every reminder the audit wrote
to its BBS's 4D address, the held one into the hold flavour, and delete
each message file as Kill/Sent asks; without ALLOWKILLSENT it keeps them,
marked Sent."""
import datetime
import glob
import os
import re
import shutil
import subprocess
import struct

import harness
from harness import ago, crlf, game_dir, report_line, run_plain
from league_fixture import OWN, SIGNATURE, kludges, league, message_files, read_message

CRASHMAIL = harness.CRASHMAIL


def readme_block(marker):
    """The indented block under a marker line of the README, without its
    indent."""
    with open(os.path.join(harness.ROOT, "README.md")) as f:
        after = f.read().split("<!-- tosser: %s -->\n\n" % marker, 1)[1]
    block = re.match(r"((?:    .*\n)+)", after).group(1)
    return [line[4:] for line in block.splitlines()]


class AuditCrashmailTest(harness.TempDirTest):

    def run_readme(self, prefs_lines):
        """The README's nightly commands on the example league at its
        /home/bbs/doors/mok, with the given configuration; the game folder."""
        home = os.path.join(self.tmp, "home")
        game = os.path.join(home, "doors", "mok")
        shutil.copytree(harness.EXAMPLE, game)
        os.makedirs(os.path.join(home, "ftn"))
        with open(os.path.join(home, "ftn", "crashmail.prefs"), "w") as f:
            f.write("".join(line.replace("/home/bbs", home) + "\n" for line in prefs_lines))
        env = dict(os.environ, PATH=os.path.dirname(harness.tovan()) + os.pathsep +
                   os.environ["PATH"])
        for command in readme_block("commands"):
            p = subprocess.run(["/bin/sh", "-c", command.replace("/home/bbs", home)], env=env,
                               cwd=self.tmp, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               timeout=120)
            self.assertEqual(0, p.returncode, (command, p.stdout))
        with open(os.path.join(home, "ftn", "crashmail.log"), encoding="latin-1") as f:
            self.assertIn("5 messages exported", f.read())
        return game

    def test_the_readme_configuration_exports_every_reminder_once(self):
        prefs = readme_block("crashmail.prefs")
        self.assertIn("ALLOWKILLSENT", prefs)
        game = self.run_readme(prefs)
        self.assertEqual(["1.msg"], message_files(game), "Kill/Sent messages left after export")
        exported = []
        out = os.path.join(self.tmp, "home", "ftn")
        for path in glob.glob(os.path.join(out, "outbound*", "**", "*.?ut"), recursive=True):
            with open(path, "rb") as f:
                destination, messages = harness.parse_packet(f.read())
            flavour = {".out": "normal", ".hut": "hold"}[path[-4:]]
            exported += [(destination, flavour, m["to"].decode()) for m in messages]
        self.assertEqual(sorted([
            ((1, 234, 10, 0), "normal", "Mok SysOp"), ((2, 250, 100, 0), "normal", "Mok SysOp"),
            ((1, 234, 21, 0), "normal", "Mok SysOp"), ((1, 234, 77, 0), "hold", "Dana Wells"),
            ((2, 250, 100, 5), "normal", "Mok SysOp"),
        ]), sorted(exported))
        # The highwater mark: the last message exported, in 1.msg.
        with open(os.path.join(game, "netmail", "1.msg"), "rb") as f:
            self.assertEqual(6, struct.unpack_from("<H", f.read(), 184)[0])

    def test_without_allowkillsent_each_message_is_kept_marked_sent(self):
        prefs = [line for line in readme_block("crashmail.prefs") if line != "ALLOWKILLSENT"]
        game = self.run_readme(prefs)
        attributes = {}
        for name in message_files(game)[1:]:  # after the highwater mark's 1.msg
            with open(os.path.join(game, "netmail", name), "rb") as f:
                attributes[name] = struct.unpack_from("<H", f.read(), 186)[0]
        # 385 (Private, Kill/Sent, Local) and 897 (and Hold), each with Sent.
        self.assertEqual({"2.msg": 393, "3.msg": 393, "4.msg": 393, "5.msg": 905, "6.msg": 393},
                         attributes)

    def configure(self, netmail):
        t = self.tmp
        for name in ("in", "out", "work", "bad"):
            os.makedirs(os.path.join(t, name))
        lines = [
            'SYSOP "Hollis Brand"', 'LOGFILE "%s/crashmail.log"' % t, "LOGLEVEL 6",
            'DUPEFILE "%s/dupes" 200' % t, "DUPEMODE IGNORE", 'INBOUND "%s/in"' % t,
            'OUTBOUND "%s/out"' % t, 'TEMPDIR "%s/work"' % t, 'CREATEPKTDIR "%s/work"' % t,
            'PACKETDIR "%s/out"' % t, 'STATSFILE "%s/stats"' % t, "DEFAULTZONE 1",
            "ALLOWKILLSENT", "AKA " + OWN, 'DOMAIN "FidoNet"',
            'ROUTE "*:*/*.*" "*:*/*.*" ' + OWN,
            'NETMAIL "NETMAIL" %s MSG "%s"' % (OWN, netmail),
            'AREA "BAD" %s MSG "%s/bad"' % (OWN, t),
        ]
        prefs = os.path.join(t, "crashmail.prefs")
        with open(prefs, "w") as f:
            f.write("\n".join(lines) + "\n")
        return prefs

    def test_the_tosser_exports_every_reminder(self):
        game = game_dir(self.tmp, example=True)
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        names = message_files(game)
        self.assertEqual(5, len(names), names)
        # Each body starts with its INTL (and TOPT) line, so no two are alike.
        bodies = {read_message(game, name)["body"] for name in names}
        self.assertEqual(5, len(bodies))

        prefs = self.configure(os.path.join(game, "netmail"))
        p = subprocess.run([CRASHMAIL, "SETTINGS", prefs, "SCAN"], cwd=self.tmp,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        log = p.stdout.decode("latin-1")
        self.assertEqual(0, p.returncode, log)
        self.assertIn("5 messages exported", log)
        self.assertEqual([], message_files(game), "message files left after export")

        exported = []
        for path in glob.glob(os.path.join(self.tmp, "out*", "**", "*.?ut"), recursive=True):
            with open(path, "rb") as f:
                destination, messages = harness.parse_packet(f.read())
            flavour = {".out": "normal", ".hut": "hold"}[path[-4:]]
            for m in messages:
                exported.append((destination, flavour, m["to"].decode(), m["subject"].decode()))
                self.assertEqual(b"Mok League 42 LC", m["from"])
                # Our control lines and text arrive whole, to the address of
                # the packet; the tosser adds only control lines of its own.
                body = [b for b in bodies if m["text"].startswith(b)]
                self.assertEqual(1, len(body), m["text"])
                bodies.remove(body[0])
                dest = "%d:%d/%d" % destination[:3]
                self.assertTrue(body[0].startswith(kludges(dest, destination[3]).encode()))
                self.assertIn(SIGNATURE.encode(), body[0])
                for line in m["text"][len(body[0]):].split(b"\r"):
                    self.assertTrue(line == b"" or line.startswith(b"\x01"), m["text"])
        self.assertEqual(sorted([
            ((1, 234, 10, 0), "normal", "Mok SysOp", "League recon is out of date"),
            ((2, 250, 100, 0), "normal", "Mok SysOp", "No league recon received"),
            ((1, 234, 21, 0), "normal", "Mok SysOp", "Wrong game version"),
            ((1, 234, 77, 0), "hold", "Dana Wells", "League recon is out of date"),
            ((2, 250, 100, 5), "normal", "Mok SysOp", "Wrong game version"),
        ]), sorted(exported))

    def test_codes_arrive_replaced_in_the_packet(self):
        """A reminder whose subject and text carry codes: the packet holds
        them replaced by the BBS's values, an address in the text and a code
        of another case as written."""
        cfg = crlf("14", "BBS @NUMBER@ @BBS@: @DAYS@ days (limit @LIMIT@)", "No recon",
                   "Version", ":OLDRECON:", "Hello @SYSOP@ at @ADDRESS@,",
                   "@BBS@ last sent a recon on @LASTRECON@ (@GAME@ league @LEAGUE@).",
                   "", "Ask lc@example.com about @bbs@, @COORDINATOR@, @TODAY@", "::",
                   ":NORECON:", "x", "::", ":VERSION:", "x", "::")
        game = league(self.tmp, [report_line(1, "Home", ago(0), "1.0"),
                                 report_line(2, "Night Owl", ago(20), "1.0")],
                      ["2", "Night Owl BBS", "1:234/10"], {"TOVAN.CFG": cfg})
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.configure(os.path.join(game, "netmail"))
        p = subprocess.run([CRASHMAIL, "SETTINGS", os.path.join(self.tmp, "crashmail.prefs"),
                            "SCAN"], cwd=self.tmp, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(0, p.returncode, p.stdout)
        self.assertIn(b"1 message exported", p.stdout)
        [path] = glob.glob(os.path.join(self.tmp, "out", "**", "*.out"), recursive=True)
        with open(path, "rb") as f:
            destination, [message] = harness.parse_packet(f.read())
        self.assertEqual((1, 234, 10, 0), destination)
        self.assertEqual(b"BBS 2 Night Owl BBS: 20 days (limit 14)", message["subject"])
        today = datetime.date.today().strftime("%m/%d/%Y")
        text = crlf("Hello Mok SysOp at 1:234/10,",
                    "Night Owl BBS last sent a recon on %s (Mok league 7)." % ago(20), " ",
                    "Ask lc@example.com about @bbs@, Coord, %s" % today, " ", " ", " ")
        self.assertIn((SIGNATURE + text).encode(), message["text"])


def main():
    harness.skip_unless(os.path.exists(CRASHMAIL),
                        "crashmail is not installed (apt-get install crashmail)")
    harness.main()


if __name__ == "__main__":
    main()
