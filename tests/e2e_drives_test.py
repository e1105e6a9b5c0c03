# SPDX-License-Identifier: GPL-2.0-or-later
"""Line 5 of bbs.cfg as the game writes it under its emulator, a DOS path:
`--drive C=DIR` says where drive C: is on this system, and the reminders land
in that directory's netmail folder, numbered after what is there, where a
real tosser (Debian's crashmail) set up with that folder packs them. Without
the drive, or with a path that climbs out of it or names no drive, the run is
refused before anything is written; a malformed --drive is a command line the
program does not know."""
import glob
import os
import shutil
import subprocess

import harness
from harness import crlf, failure_detail, failure_of, game_dir, log_entries, run_plain, snapshot
from league_fixture import OWN

CRASHMAIL = harness.CRASHMAIL


def bbs_cfg(line5):
    return crlf("Hollis Brand", "The Crystal Cavern", "1:234/5", "Crystal Cavern league node",
                line5, "42")


def messages_in(directory):
    return sorted((n for n in os.listdir(directory) if n.lower().endswith(".msg")),
                  key=lambda n: int(n.split(".")[0]) if n.split(".")[0].isdigit() else -1)


class DrivesTest(harness.TempDirTest):

    def league(self, line5):
        """The example league with line 5 as given, and a drive folder
        drive_c holding fido/netmail (lower case, as the host keeps it)."""
        game = game_dir(self.tmp, {"bbs.cfg": bbs_cfg(line5)}, example=True)
        self.netmail = os.path.join(game, "drive_c", "fido", "netmail")
        os.makedirs(self.netmail)
        return game

    def assert_nothing_written(self, game, out):
        self.assertEqual([], messages_in(self.netmail), out)
        self.assertEqual([], messages_in(os.path.join(game, "netmail")), out)
        self.assertFalse(os.path.exists(os.path.join(game, "TOVAN.LOG")), out)

    def test_reminders_land_in_the_drives_folder_and_crashmail_packs_them(self):
        for given in ("C=drive_c", "c=%s"):
            with self.subTest(given=given):
                shutil.rmtree(os.path.join(self.tmp, "game"), ignore_errors=True)
                game = self.league("C:\\FIDO\\NETMAIL")
                for name in ("7.msg", "README.MSG"):
                    with open(os.path.join(self.netmail, name), "wb") as f:
                        f.write(b"\0" * 200)
                drive = given.replace("%s", os.path.join(game, "drive_c"))
                code, out = run_plain(game, ["--drive", drive])
                self.assertEqual(0, code, out)
                self.assertEqual(["8.msg", "9.msg", "10.msg", "11.msg", "12.msg"],
                                 [n for n in messages_in(self.netmail)
                                  if n not in ("7.msg", "README.MSG")], out)
                # The screen and the log show line 5 as written, never the
                # host's folder.
                self.assertNotIn(b"drive_c", out)
                with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
                    self.assertEqual(5, len(log_entries(f.read())))
        if not os.path.exists(CRASHMAIL):
            return
        for name in ("7.msg", "README.MSG"):
            os.remove(os.path.join(self.netmail, name))
        t = self.tmp
        for name in ("in", "out", "work", "bad"):
            os.makedirs(os.path.join(t, name), exist_ok=True)
        prefs = os.path.join(t, "crashmail.prefs")
        with open(prefs, "w") as f:
            f.write("\n".join([
                'SYSOP "Hollis Brand"', 'LOGFILE "%s/crashmail.log"' % t, "LOGLEVEL 6",
                'DUPEFILE "%s/dupes" 200' % t, "DUPEMODE IGNORE", 'INBOUND "%s/in"' % t,
                'OUTBOUND "%s/out"' % t, 'TEMPDIR "%s/work"' % t,
                'CREATEPKTDIR "%s/work"' % t, 'PACKETDIR "%s/out"' % t,
                'STATSFILE "%s/stats"' % t, "DEFAULTZONE 1", "ALLOWKILLSENT", "AKA " + OWN,
                'DOMAIN "FidoNet"', 'ROUTE "*:*/*.*" "*:*/*.*" ' + OWN,
                'NETMAIL "NETMAIL" %s MSG "%s"' % (OWN, self.netmail),
                'AREA "BAD" %s MSG "%s/bad"' % (OWN, t)]) + "\n")
        p = subprocess.run([CRASHMAIL, "SETTINGS", prefs, "SCAN"], cwd=t,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(0, p.returncode, p.stdout)
        self.assertIn(b"5 messages exported", p.stdout)
        packed = []
        for path in glob.glob(os.path.join(t, "out*", "**", "*.?ut"), recursive=True):
            with open(path, "rb") as f:
                destination, messages = harness.parse_packet(f.read())
            packed += [(destination, m["subject"].decode()) for m in messages]
        self.assertEqual(5, len(packed), packed)
        self.assertIn(((1, 234, 10, 0), "League recon is out of date"), packed)

    def test_refusals_before_anything_is_written(self):
        cases = [
            ("C:\\FIDO\\NETMAIL", [],
             "bbs.cfg line 5 names C:\\FIDO\\NETMAIL on drive C:, which needs --drive C=DIR "
             "(the directory your emulator shows as C:)"),
            ("C:\\..\\..\\etc", ["--drive", "C=drive_c"],
             "bbs.cfg line 5 names C:\\..\\..\\etc, whose \"..\" climbs above drive C: "
             "(drive_c)"),
            ("\\FIDO\\NETMAIL", ["--drive", "C=drive_c"],
             "bbs.cfg line 5 names \\FIDO\\NETMAIL without its drive: write the drive letter "
             "and give --drive"),
            ("C:\\FIDO\\MISSING", ["--drive", "C=drive_c"],
             "Directory: C:\\FIDO\\MISSING (drive_c/fido/MISSING): No such file or directory"),
        ]
        for line5, args, detail in cases:
            with self.subTest(line5=line5):
                shutil.rmtree(os.path.join(self.tmp, "game"), ignore_errors=True)
                game = self.league(line5)
                code, out = run_plain(game, args)
                self.assertEqual(255, code, out)
                self.assertEqual("Path not found", failure_of(out)[0], out)
                self.assertEqual(detail, failure_detail(out))
                self.assert_nothing_written(game, out)

    def test_the_game_directory_written_the_dos_way(self):
        for line5 in ("netmail\\", ".\\NETMAIL", "Netmail"):
            with self.subTest(line5=line5):
                shutil.rmtree(os.path.join(self.tmp, "game"), ignore_errors=True)
                game = self.league(line5)
                code, out = run_plain(game)
                self.assertEqual(0, code, out)
                self.assertEqual(5, len(messages_in(os.path.join(game, "netmail"))), out)

    def test_a_malformed_drive_is_refused_with_the_usage(self):
        game = self.league("C:\\FIDO\\NETMAIL")
        before = snapshot(game)
        for args in (["--drive", "C"], ["--drive", "CD=x"], ["--drive", "C="],
                     ["--drive", "1=x"], ["--drive"], ["--drive", "C=drive_c", "--drive", "c=."],
                     ["RESET", "3", "--drive", "C=drive_c"], ["--history", "--drive", "C=."],
                     ["--help", "--drive", "C=."], ["--version", "--drive", "C=."]):
            with self.subTest(args=args):
                code, out = run_plain(game, args)
                self.assertEqual(2, code, out)
                self.assertIn(b"Usage: tovan", out)
                self.assertIn(b"--drive X=DIR", out)
                self.assertEqual(before, snapshot(game))

    def test_a_drive_that_is_no_directory_is_refused(self):
        game = self.league("C:\\FIDO\\NETMAIL")
        with open(os.path.join(game, "afile"), "w"):
            pass
        for directory in ("no_such_dir", "afile"):
            with self.subTest(directory=directory):
                before = snapshot(game)
                code, out = run_plain(game, ["--dry-run", "--drive", "C=" + directory])
                self.assertEqual(255, code, out)
                self.assertEqual("--drive C=%s: %s is no directory" % (directory, directory),
                                 failure_detail(out))
                self.assertEqual(before, snapshot(game))


if __name__ == "__main__":
    harness.main()
