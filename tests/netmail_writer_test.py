# SPDX-License-Identifier: GPL-2.0-or-later
"""The netmail writer among other writers, and when a write fails.

Two writer processes put messages into one directory while a third party
keeps creating the next N.msg itself: no number may be used twice, nothing
the others wrote may be touched, and no temporary file may be left. A write
that the file system refuses part-way ends with the run-time error and
leaves nothing behind.
"""
import os
import resource
import signal
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def start_writer(directory, count, subject, text, preexec_fn=None):
    return subprocess.Popen(
        [harness.write_message_tool(), directory, str(count), "League Coordinator", "Joe Sysop",
         subject, "2:250/100", "2:250/1", "385", text],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, preexec_fn=preexec_fn)


class ConcurrentWritersTest(harness.TempDirTest):

    def test_no_number_twice_and_nothing_overwritten(self):
        directory = os.path.join(self.tmp, "netmail")
        os.makedirs(directory)
        done = threading.Event()
        intruded = {}

        def intruder():
            # Takes the next number, and the one after it, as fast as it can.
            while not done.is_set():
                top = harness.highest_number(directory)
                for number in (top + 1, top + 2):
                    content = b"intruder %d" % number
                    try:
                        fd = os.open(os.path.join(directory, "%d.msg" % number),
                                     os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
                    except FileExistsError:
                        continue
                    os.write(fd, content)
                    os.close(fd)
                    intruded[number] = content

        thread = threading.Thread(target=intruder)
        thread.start()
        try:
            writers = {tag: start_writer(directory, 150, "writer " + tag, "from %s\r" % tag)
                       for tag in ("A", "B")}
            outputs = {tag: p.communicate(timeout=120)[0] for tag, p in writers.items()}
        finally:
            done.set()
            thread.join()
        for tag, p in writers.items():
            self.assertEqual(0, p.returncode, outputs[tag])

        ours = {}
        for tag, out in outputs.items():
            paths = out.decode().split()
            self.assertEqual(150, len(paths), tag)
            for path in paths:
                self.assertEqual(directory, os.path.dirname(path))
                number = int(os.path.basename(path).split(".")[0])
                self.assertNotIn(number, ours, "number %d used twice" % number)
                self.assertNotIn(number, intruded, "number %d taken over" % number)
                ours[number] = tag
        self.assertGreater(len(intruded), 0)
        inside = [n for n in intruded if min(ours) < n < max(ours)]
        self.assertGreater(len(inside), 0, "the intruder never got between our messages")

        names = sorted(os.listdir(directory))
        self.assertEqual(sorted("%d.msg" % n for n in list(ours) + list(intruded)), names,
                         "files other than the messages (a temporary file?)")
        for number, content in intruded.items():
            with open(os.path.join(directory, "%d.msg" % number), "rb") as f:
                self.assertEqual(content, f.read(), "%d.msg was overwritten" % number)
        for number, tag in ours.items():
            with open(os.path.join(directory, "%d.msg" % number), "rb") as f:
                data = f.read()
            self.assertEqual(("writer " + tag).encode(), data[72:144].rstrip(b"\0"))
            self.assertTrue(data.endswith(b"\x01FLAGS \rfrom %s\r" % tag.encode()), number)
            self.assertEqual(190 + len(b"\x01INTL 2:250/100 2:250/1\r\x01FLAGS \r") + 7,
                             len(data), number)


class DirectorySpellingTest(harness.TempDirTest):

    def test_a_directory_named_in_another_case_is_the_one_written_into(self):
        """The mail directory as bbs.cfg may spell it: in another case than on
        the disk, or with a separator after it. The messages go into the
        directory there, under the names it has on the disk, numbered after
        what it holds; no other file is left, and no directory is made."""
        directory = os.path.join(self.tmp, "Mail", "NetMail")
        os.makedirs(directory)
        with open(os.path.join(directory, "7.msg"), "wb") as f:
            f.write(b"theirs")
        for given, numbers in ((os.path.join(self.tmp, "MAIL", "netmail"), (8, 9)),
                               (os.path.join(self.tmp, "mail", "NETMAIL") + "/", (10,)),
                               (directory, (11,))):
            p = start_writer(given, len(numbers), "Spelled", "x\r")
            out = p.communicate(timeout=60)[0].decode("latin-1")
            self.assertEqual(0, p.returncode, out)
            self.assertEqual([os.path.join(directory, "%d.msg" % n) for n in numbers],
                             out.split(), given)
        self.assertEqual(["Mail"], os.listdir(self.tmp))
        self.assertEqual(["NetMail"], os.listdir(os.path.join(self.tmp, "Mail")))
        self.assertEqual(sorted("%d.msg" % n for n in range(7, 12)), sorted(os.listdir(directory)))


class FailedWriteTest(harness.TempDirTest):

    def test_disk_full_leaves_nothing_behind(self):
        directory = os.path.join(self.tmp, "netmail")
        os.makedirs(directory)
        with open(os.path.join(directory, "7.msg"), "wb") as f:
            f.write(b"theirs")

        def small_disk():
            # Files may not grow past 4 KB: the write fails as on a full disk.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        p = start_writer(directory, 1, "Too long", "x" * 10000 + "\r", preexec_fn=small_disk)
        out = p.communicate(timeout=60)[0].decode("latin-1")
        self.assertEqual(255, p.returncode, out)
        self.assertIn("Disk full in module FIDO     at address ", out)
        self.assertEqual(["7.msg"], os.listdir(directory))
        with open(os.path.join(directory, "7.msg"), "rb") as f:
            self.assertEqual(b"theirs", f.read())

    def test_missing_directory(self):
        p = start_writer(os.path.join(self.tmp, "missing"), 1, "Lost", "x\r")
        out = p.communicate(timeout=60)[0].decode("latin-1")
        self.assertEqual(255, p.returncode, out)
        self.assertIn("Path not found in module FIDO     at address ", out)
        self.assertEqual([], os.listdir(self.tmp))


def main():
    harness.skip_unless_built(harness.write_message_tool())
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
