# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs of the example league as a sysop's user, not root, in a game
directory where the system itself refuses what this user may not write: the
netmail directory, the game's directory, TOVAN.LOG and a hold file that must
go. Root passes every permission check, so these are paths no other test
meets. Each run must end with its failure report and exit code 255 before
anything is written, the line under the report giving the system's own
words for the refusal ("Permission denied").

The runs are made with setpriv as the user tovan-test when there is one (CI
makes it), else as nobody; the files are laid out by root and given to that
user, all but the one the case takes away. Without root the script skips.
"""
import os
import pwd
import shutil
import subprocess

import harness
from harness import failure_detail, failure_of, snapshot

SETPRIV = shutil.which("setpriv") or "/usr/bin/setpriv"
EARLIER = b"12-01-2026 10:00:00 Message sent to Old Sysop at 1:1/1 For:Old Recon\r\n"
# A hold file whose moment (day 1 of the date serials) is long past: it must go.
PAST_HOLD = b" 1"


def run_as_user():
    """The user the runs are made as: tovan-test, else nobody."""
    for name in ("tovan-test", "nobody"):
        try:
            return pwd.getpwnam(name)
        except KeyError:
            continue
    return None


def chown_tree(path, user):
    for top, dirs, names in os.walk(path):
        for name in [top] + [os.path.join(top, n) for n in dirs + names]:
            os.lchown(name, user.pw_uid, user.pw_gid)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def root_owns(path):
    """The path is root's, writable by root alone: for this user a directory
    it cannot make names in, a file it cannot write."""
    os.chown(path, 0, 0)
    os.chmod(path, 0o755 if os.path.isdir(path) else 0o644)


class UnprivilegedTest(harness.TempDirTest):

    def setUp(self):
        super().setUp()
        # The user must reach the game directory and the binary.
        os.chmod(self.tmp, 0o755)
        self.binary = os.path.join(self.tmp, "tovan")
        shutil.copy(harness.tovan(), self.binary)
        os.chmod(self.binary, 0o755)

    def run_as(self, user, game):
        p = subprocess.run(
            [SETPRIV, "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--clear-groups",
             "--", self.binary], cwd=game, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        return p.returncode, p.stdout

    def test_each_refusal_of_the_system_stops_the_run_before_anything_is_written(self):
        user = run_as_user()

        def netmail_not_writable(game):
            root_owns(os.path.join(game, "netmail"))  # the tosser's, say

        def netmail_read_only(game):
            os.chmod(os.path.join(game, "netmail"), 0o555)

        def game_dir_not_writable(game):
            root_owns(game)

        def game_dir_not_writable_with_its_lock_file(game):
            # A lock file the user may write (left by an earlier run) lets the
            # run start; the report is rewritten in place by the refresh.
            write(os.path.join(game, "TOVAN.LCK"), b"")
            os.chown(os.path.join(game, "TOVAN.LCK"), user.pw_uid, user.pw_gid)
            root_owns(game)

        def log_not_writable(game):
            write(os.path.join(game, "TOVAN.LOG"), EARLIER)
            root_owns(os.path.join(game, "TOVAN.LOG"))

        def log_read_only(game):
            write(os.path.join(game, "TOVAN.LOG"), EARLIER)
            os.chown(os.path.join(game, "TOVAN.LOG"), user.pw_uid, user.pw_gid)
            os.chmod(os.path.join(game, "TOVAN.LOG"), 0o444)

        def hold_file_in_a_game_dir_not_writable(game):
            write(os.path.join(game, "TOVAN.rst"), PAST_HOLD)
            os.chown(os.path.join(game, "TOVAN.rst"), user.pw_uid, user.pw_gid)
            game_dir_not_writable_with_its_lock_file(game)

        def read_only_hold_file(game):
            # The user's own, without write permission: DOS's read-only file,
            # which is not deleted though the directory would let it go.
            write(os.path.join(game, "TOVAN.rst"), PAST_HOLD)
            os.chown(os.path.join(game, "TOVAN.rst"), user.pw_uid, user.pw_gid)
            os.chmod(os.path.join(game, "TOVAN.rst"), 0o444)

        access = "Path/File access error"
        cases = [  # remark, fault, module, the line under the report
            ("netmail directory not writable", netmail_not_writable, "FIDO    ",
             "Directory: netmail: Permission denied"),
            ("netmail directory read-only", netmail_read_only, "FIDO    ",
             "Directory: netmail: Permission denied"),
            ("game directory not writable", game_dir_not_writable, "TOVAN   ",
             "File: TOVAN.LCK: Permission denied"),
            ("game directory not writable, its lock file there",
             game_dir_not_writable_with_its_lock_file, "TOVAN   ",
             "File: TOVAN.LOG: Permission denied"),
            ("TOVAN.LOG not writable", log_not_writable, "TOVAN   ",
             "File: TOVAN.LOG: Permission denied"),
            ("TOVAN.LOG read-only", log_read_only, "TOVAN   ",
             "File: TOVAN.LOG: Permission denied"),
            ("a hold file to remove in a game directory not writable",
             hold_file_in_a_game_dir_not_writable, "TOVAN   ",
             "File: TOVAN.rst: Permission denied"),
            ("a read-only hold file to remove", read_only_hold_file, "TOVAN   ",
             "File: TOVAN.rst: Permission denied"),
        ]
        for remark, fault, module, under in cases:
            with self.subTest(remark):
                game = harness.game_dir(os.path.join(self.tmp, remark.replace(" ", "_")),
                                        example=True)
                os.chmod(os.path.dirname(game), 0o755)
                # The report as the refresh writes it, so that a refresh in a
                # directory the user may not write rewrites it in place.
                subprocess.run(["sh", "./mok", "bbsinfo"], cwd=game, check=True)
                chown_tree(game, user)
                fault(game)
                before = snapshot(game)
                code, out = self.run_as(user, game)
                self.assertEqual(255, code, out)
                self.assertEqual((access, module), failure_of(out), out)
                self.assertEqual(under, failure_detail(out))
                # Nothing written: no message, no log line, no hold file
                # taken away; the refresh's report aside.
                after = snapshot(game)
                for files in (before, after):
                    files.pop("bbsinfo.lst")
                self.assertEqual(before, after)


if __name__ == "__main__":
    harness.skip_unless(os.geteuid() == 0, "the runs as another user need root, to lay out "
                        "files that user may not write and to run as it (setpriv)")
    harness.skip_unless(os.access(SETPRIV, os.X_OK), "setpriv is missing (util-linux)")
    harness.skip_unless(run_as_user() is not None, "no user tovan-test or nobody to run as")
    harness.main()
