# SPDX-License-Identifier: GPL-2.0-or-later
"""The order in which a run puts each reminder on the disk, read back with
strace: the message's bytes are written and synced before the message gets
its name, the netmail directory is synced after, and only then is the log
line written, in one write under the log's lock, and synced, before anything
of the next reminder. The log, created by the run, has its name synced once
before the first message. After a power cut at any moment, a message the
log calls sent is there, whole, and at most the last one lacks its line.

Run once with files without a name (the usual case on Linux) and once where
the file system has none, so that the writer uses a named temporary file.
"""
import os
import re
import shutil
import subprocess

import harness

SHIM = os.environ.get("TOVAN_NO_UNNAMED_FILES")

# One traced call, as `strace -y` writes it: the name, then the first
# argument, whose file descriptor carries its path in angle brackets.
CALL = re.compile(r"^(?P<name>\w+)\((?P<args>.*)\)\s+= (?P<result>-?\d+)")
FD_PATH = re.compile(r"^\d+<(?P<path>[^>]*)>")


def strace_works():
    if shutil.which("strace") is None:
        return False
    p = subprocess.run(["strace", "-o", os.devnull, "true"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    return p.returncode == 0


def steps(trace, game):
    """The trace as the steps that matter, in order: ("write", file),
    ("sync", file), ("link", name), ("dirsync", directory), ("lock", file),
    ("log", line text), ("unlock", file). A file without a name is called
    "#..." by the system; a named temporary one keeps its hidden name."""
    netmail = os.path.join(game, "netmail")
    log = os.path.join(game, "TOVAN.LOG")
    out = []
    for line in trace.splitlines():
        call = CALL.match(line)
        if not call or int(call["result"]) < 0:
            continue
        name, args = call["name"], call["args"]
        fd = FD_PATH.match(args)
        path = fd["path"] if fd else ""
        if name in ("pwrite64", "write") and path.startswith(netmail + "/"):
            out.append(("write", path))
        elif name in ("pwrite64", "write") and path == log:
            out.append(("log", args))
        elif name == "flock" and path == log:
            out.append(("unlock" if "LOCK_UN" in args else "lock", path))
        elif name == "fdatasync" or (name == "fsync" and path not in (netmail, game)):
            out.append(("sync", path))
        elif name == "fsync":
            out.append(("dirsync", path))
        elif name in ("link", "linkat", "rename", "renameat2"):
            target = re.findall(r'"([^"]*)"', args)[-1]
            out.append(("link", target))
    return out


class DurabilityOrder(harness.TempDirTest):
    def run_traced(self, preload):
        game = harness.game_dir(self.tmp, example=True)
        trace = os.path.join(self.tmp, "trace")
        command = ["strace", "-o", trace, "-y", "-qq", "-s", "200",
                   "-e", "trace=write,pwrite64,fdatasync,fsync,flock,link,linkat,rename,renameat2"]
        # LeakSanitizer cannot run under a tracer; the other tests look for
        # leaks.
        asan = [os.environ.get("ASAN_OPTIONS", ""), "detect_leaks=0"]
        if preload:
            command += ["-E", "LD_PRELOAD=" + preload]
            asan.append("verify_asan_link_order=0")
        env = dict(os.environ, ASAN_OPTIONS=":".join(o for o in asan if o))
        p = subprocess.run(command + [harness.tovan()], cwd=game, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                           timeout=120)
        self.assertEqual(0, p.returncode, p.stderr.decode(errors="replace"))
        with open(trace, encoding="latin-1") as f:
            return game, steps(f.read(), os.path.realpath(game))

    def check_order(self, preload, temporary_pattern):
        game, trace = self.run_traced(preload)
        real = os.path.realpath(game)
        netmail = os.path.join(real, "netmail")
        log = os.path.join(real, "TOVAN.LOG")
        messages = sorted(n for n in os.listdir(os.path.join(game, "netmail"))
                          if n.endswith(".msg"))
        self.assertEqual(5, len(messages), messages)
        # The log is made before the first message, its name synced.
        self.assertEqual(("dirsync", real), trace[0])
        # Each reminder: its writes, one sync of that file, the link to the
        # numbered name, one sync of the netmail directory, then the log
        # line in one write under the log's lock, synced before the lock goes.
        i = 1
        for number in range(2, 2 + len(messages)):
            self.assertLess(i, len(trace), "trace ends before message %d" % number)
            kind, temporary = trace[i]
            self.assertEqual("write", kind, trace[i:i + 5])
            self.assertRegex(temporary, temporary_pattern)
            while trace[i] == ("write", temporary):
                i += 1
            self.assertEqual([("sync", temporary),
                              ("link", "netmail/%d.msg" % number),
                              ("dirsync", netmail)], trace[i:i + 3], number)
            self.assertEqual(("lock", log), trace[i + 3], number)
            kind, text = trace[i + 4]
            self.assertEqual("log", kind, trace[i + 4])
            self.assertIn("Message sent to", text)
            self.assertEqual([("sync", log), ("unlock", log)], trace[i + 5:i + 7], number)
            i += 7
        self.assertEqual([], trace[i:])

    def test_unnamed_file_synced_named_directory_synced_then_logged(self):
        self.check_order(None, r"/netmail/#\d+$")

    def test_named_temporary_file_the_same(self):
        if not SHIM:
            harness.skip_with_reason(self, "TOVAN_NO_UNNAMED_FILES names no shim")
        self.check_order(SHIM, r"/netmail/\.tovan-[^/]*\.tmp$")


if __name__ == "__main__":
    harness.skip_unless(strace_works(), "strace is missing or cannot trace here")
    harness.main()
