# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs of the example league while the file system refuses for real: a full
disk under the netmail directory and under the game's directory, a
read-only log, a missing or read-only mounted netmail directory. Each run
must end with its error report and exit code 255, leave no partial or
temporary file behind, and keep what was written before the fault whole.
A fault that cannot be made here (not root, mounting refused) skips its test
with the reason.
"""
import os
import shutil
import subprocess
import unittest

import harness
from harness import MESSAGE_END, failure_of, log_entries, parse_stored_message, run_plain

# The example league's reminders, in the order of its report: the INTL line
# (to, from) and the log's recipient and reason.
EXAMPLE_MESSAGES = [
    (b"1:234/10 1:234/5", "Mok SysOp at 1:234/10", "Old Recon"),
    (b"2:250/100 1:234/5", "Mok SysOp at 2:250/100", "No Recon's"),
    (b"1:234/21 1:234/5", "Mok SysOp at 1:234/21", "Wrong Version"),
    (b"1:234/77 1:234/5", "Dana Wells at 1:234/77", "Old Recon"),
    (b"2:250/100 1:234/5", "Mok SysOp at 2:250/100.5", "Wrong Version"),
]


def log_recipients(data):
    """(recipient, reason) of each whole CR LF line of a log."""
    return [(recipient, reason) for _, recipient, reason in log_entries(data)]


def earlier_log(size):
    """Log lines of earlier runs, `size` bytes in all."""
    line = b"12-01-2026 10:00:00 Message sent to %s at 1:1/1 For:Old Recon\r\n"
    log = b""
    while len(log) + 2 * len(line % b"Old Sysop") < size:
        log += line % b"Old Sysop"
    return log + line % (b"S" * (size - len(log) - len(line % b"")))


def read(path):
    with open(path, "rb") as f:
        return f.read()


class FaultTest(harness.TempDirTest):

    def assert_whole_example_messages(self, netmail, count, first=2):
        """The netmail directory's messages are the example's first `count`
        reminders, numbered from `first`, each whole."""
        for i in range(count):
            data = read(os.path.join(netmail, "%d.msg" % (first + i)))
            fields = parse_stored_message(data)
            self.assertEqual(EXAMPLE_MESSAGES[i][0], fields["intl"])
            self.assertTrue(fields["body"].endswith(MESSAGE_END), data[-40:])

    def assert_example_log(self, data, count):
        self.assertEqual([m[1:] for m in EXAMPLE_MESSAGES[:count]], log_recipients(data))


class DiskFullTest(FaultTest):

    def test_full_netmail_disk_stops_at_the_message_that_does_not_fit(self):
        """A netmail disk with room for two long reminders and a part of the
        third: the third is refused as Disk full in FIDO, its partial file
        is removed, and the two before it and their log lines stay whole."""
        game = harness.game_dir(self.tmp, example=True)
        netmail = os.path.join(game, "netmail")
        harness.small_tmpfs(self, netmail, "64k")
        block = os.statvfs(netmail).f_bsize
        # Each reminder between one and two blocks: forty long lines per text.
        padding = ["Padding line %02d: %s" % (n, "x" * (block // 32)) for n in range(40)]
        lines = read(os.path.join(game, "TOVAN.CFG")).decode("latin-1").split("\r\n")
        cfg = []
        for line in lines:
            cfg.append(line)
            if line in (":OLDRECON:", ":NORECON:", ":VERSION:"):
                cfg.extend(padding)
        with open(os.path.join(game, "TOVAN.CFG"), "wb") as f:
            f.write("\r\n".join(cfg).encode("latin-1"))
        harness.fill_leaving(netmail, 2 * 2 + 1)

        code, out = run_plain(game)
        self.assertEqual(255, code, out)
        self.assertEqual(("Disk full", "FIDO    "), failure_of(out), out)
        self.assertEqual(2, out.count(b"Message Written to"), out)
        self.assertEqual(["2.msg", "3.msg", "filler.bin"], sorted(os.listdir(netmail)))
        for name in ("2.msg", "3.msg"):
            self.assertTrue(block < os.path.getsize(os.path.join(netmail, name)) <= 2 * block)
        self.assert_whole_example_messages(netmail, 2)
        self.assert_example_log(read(os.path.join(game, "TOVAN.LOG")), 2)

    def test_full_game_disk_stops_at_the_log_line_that_does_not_fit(self):
        """The game's directory on a full disk whose log has room for one
        more line and a part of the next: the second log line is refused as
        Disk full in TOVAN, the report names the message it was for, which
        stays whole, and the log keeps its earlier lines and the one line
        that fitted. With room again, the next run logs that message and
        writes it no second time."""
        game = os.path.join(self.tmp, "game")
        harness.small_tmpfs(self, game, "64k")
        shutil.copytree(harness.EXAMPLE, game, dirs_exist_ok=True)
        netmail = os.path.join(self.tmp, "netmail")
        os.makedirs(netmail)
        harness.set_line(os.path.join(game, "bbs.cfg"), 5, netmail)
        # The report the refresh rewrites in place exists already, so it
        # needs no block of its own during the run.
        subprocess.run(["./mok", "bbsinfo"], cwd=game, check=True)
        block = os.statvfs(game).f_bsize
        # Earlier lines that leave 100 bytes in the log's block: the first
        # new line (73 bytes) fits, the second (75) does not.
        earlier = earlier_log(block - 100)
        with open(os.path.join(game, "TOVAN.LOG"), "wb") as f:
            f.write(earlier)
        harness.fill_leaving(game, 0)

        code, out = run_plain(game)
        self.assertEqual(255, code, out)
        self.assertEqual(("Disk full", "TOVAN   "), failure_of(out), out)
        self.assertEqual('File: TOVAN.LOG: No space left on device, for bbsinfo.lst line 4: '
                         '"  3 No Recons Recieved" '
                         '(3.msg to 2:250/100 is written but not logged)',
                         harness.failure_detail(out))
        self.assertEqual(["2.msg", "3.msg"], sorted(os.listdir(netmail)))
        self.assert_whole_example_messages(netmail, 2)
        log = read(os.path.join(game, "TOVAN.LOG"))
        self.assertTrue(log.startswith(earlier), log[:100])
        self.assert_example_log(log[len(earlier):], 1)

        os.remove(os.path.join(game, "filler.bin"))
        code, out = run_plain(game)
        self.assertEqual(0, code, out)
        self.assertEqual((1, 1, 3), (out.count(b"Already reminded today"),
                                     out.count(b"Found from an earlier run, logged now"),
                                     out.count(b"Message Written to")), out)
        self.assertEqual(["%d.msg" % n for n in range(2, 7)], sorted(os.listdir(netmail)))
        self.assert_whole_example_messages(netmail, 5)
        self.assert_example_log(read(os.path.join(game, "TOVAN.LOG"))[len(earlier):], 5)


class RefusedAccessTest(FaultTest):

    EARLIER = b"12-01-2026 10:00:00 Message sent to Old Sysop at 1:1/1 For:Old Recon\r\n"

    def run_refused(self, remark, fault, error, module, files, log):
        """Runs the example league after `fault`(game) and checks the report,
        the netmail directory's files (None: it does not exist) and the log
        (None: none was made)."""
        tmp = os.path.join(self.tmp, remark.replace(" ", "_"))
        os.makedirs(tmp)
        game = harness.game_dir(tmp, example=True)
        fault(game)
        code, out = run_plain(game)
        self.assertEqual(255, code, out)
        self.assertEqual((error, module), failure_of(out), out)
        netmail = os.path.join(game, "netmail")
        if files is None:
            self.assertFalse(os.path.exists(netmail))
        else:
            self.assertEqual(files, sorted(os.listdir(netmail)))
            if "2.msg" in files:
                self.assert_whole_example_messages(netmail, 1)
        log_path = os.path.join(game, "TOVAN.LOG")
        if log is None:
            self.assertFalse(os.path.exists(log_path))
        else:
            self.assertEqual(log, read(log_path))

    def test_read_only_log_and_missing_netmail_directory(self):
        """A read-only log stops the run before the first message (75 in
        TOVAN); a missing netmail directory stops it in FIDO (76). Nothing is
        written or created either way."""
        def read_only_log(game):
            with open(os.path.join(game, "TOVAN.LOG"), "wb") as f:
                f.write(self.EARLIER)
            os.chmod(os.path.join(game, "TOVAN.LOG"), 0o444)

        def no_netmail(game):
            shutil.rmtree(os.path.join(game, "netmail"))

        cases = [  # remark, fault, error, module, files in netmail, log afterwards
            ("read-only log", read_only_log, "Path/File access error", "TOVAN   ",
             [".gitkeep"], self.EARLIER),
            ("netmail directory missing", no_netmail, "Path not found", "FIDO    ",
             None, None),
        ]
        for case in cases:
            with self.subTest(case[0]):
                self.run_refused(*case)

    def test_read_only_mounted_netmail_directory(self):
        """A netmail directory on a read-only mount stops the run in FIDO
        (75) before anything is written, its messages untouched."""
        def read_only_netmail(game):
            theirs = os.path.join(self.tmp, "theirs")
            os.makedirs(theirs)
            with open(os.path.join(theirs, "7.msg"), "wb") as f:
                f.write(b"a tosser's message")
            harness.read_only_bind(self, theirs, os.path.join(game, "netmail"))

        self.run_refused("read-only mount", read_only_netmail, "Path/File access error",
                         "FIDO    ", ["7.msg"], None)
        with open(os.path.join(self.tmp, "theirs", "7.msg"), "rb") as f:
            self.assertEqual(b"a tosser's message", f.read())


class SystemRefusalTest(FaultTest):
    """The system refusing an open, a write or a sync with an errno a
    healthy disk never gives (made by the preloaded refuse_calls): the
    report's line under it names the file with the system's own words for
    the refusal. A message written before the log refused its line stays
    whole; a refused write leaves no part of the line in the log, a refused
    sync the whole line (written, but not known to be on the disk)."""

    def test_the_line_under_the_report_gives_the_systems_words(self):
        preload = os.environ.get("TOVAN_REFUSE_CALLS")
        if not preload:
            harness.skip_with_reason(self, "TOVAN_REFUSE_CALLS names no preload library")
        unlogged = ' (2.msg to 1:234/10 is written but not logged)'
        cases = [  # the refusal, the report's line, the line under it (start, end), log lines
            ("open:TOVAN.CFG:5", "Path/File access error", "File: TOVAN.CFG: Input/output error",
             "", None),
            ("open:TOVAN.LOG:36", "Path/File access error", "File: TOVAN.LOG: File name too long",
             "", None),
            ("pwrite:TOVAN.LOG:5", "Path/File access error",
             'File: TOVAN.LOG: Input/output error, for bbsinfo.lst line 3: "  2 Night Owl BBS ',
             unlogged, 0),
            ("pwrite:TOVAN.LOG:28", "Disk full",
             'File: TOVAN.LOG: No space left on device, for bbsinfo.lst line 3: ', unlogged, 0),
            ("fdatasync:TOVAN.LOG:5", "Path/File access error",
             'File: TOVAN.LOG: Input/output error, for bbsinfo.lst line 3: "  2 Night Owl BBS ',
             unlogged, 1),
        ]
        for refusal, error, start, end, logged in cases:
            with self.subTest(refusal):
                game = harness.game_dir(os.path.join(self.tmp, refusal.replace(":", "_")),
                                        example=True)
                p = subprocess.run(harness.tovan_command(), cwd=game, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                                   env=dict(os.environ, LD_PRELOAD=preload,
                                            TOVAN_REFUSE=refusal,
                                            ASAN_OPTIONS="verify_asan_link_order=0"))
                self.assertEqual(255, p.returncode, p.stdout)
                self.assertEqual((error, "TOVAN   "), failure_of(p.stdout), p.stdout)
                detail = harness.failure_detail(p.stdout)
                self.assertTrue(detail.startswith(start) and detail.endswith(end), detail)
                if logged is not None:
                    self.assert_whole_example_messages(os.path.join(game, "netmail"), 1)
                    self.assert_example_log(read(os.path.join(game, "TOVAN.LOG")), logged)


if __name__ == "__main__":
    harness.main_counting_skips()
