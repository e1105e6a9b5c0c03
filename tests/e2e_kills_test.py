# SPDX-License-Identifier: GPL-2.0-or-later
"""A run killed with SIGKILL at random moments while it writes its
reminders, and run again each time until a run ends by itself: 300 kills
over as many copies of a league of 300 BBSes, all failing but one
(bench/make_league.py), as it takes. No tosser takes messages away meanwhile, so the netmail
directory shows everything the runs wrote: at the end of each copy every
reminder is there once, byte for byte as a run never killed writes it (the
moment in its header aside), with its log line once, and nothing else is in
the directory. A kill between a message's name and its log line leaves the
message unlogged; the next run must log it and not write it again. A kill
inside the log line's write may leave the part the system wrote of it (a
killed process's write ends at a page boundary): the next run's line must
start on a line of its own, or the reminder it logs would not be read back.

The runs work on tmpfs (/dev/shm) where there is one, so that the syncs cost
next to nothing and the writing takes most of a run; the kills are timed to
land in the writing, from the start of a run that writes nothing to the end
of one that writes what is still missing. What is asserted does not depend
on where the kills land; how many left a message unlogged is printed.
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import harness

KILLS = int(os.environ.get("TOVAN_KILLS") or 300)
BBSES = 300
MAKE_LEAGUE = os.path.join(harness.ROOT, "bench", "make_league.py")
sys.path.insert(0, os.path.dirname(MAKE_LEAGUE))
import make_league  # noqa: E402  (the bench's league, beside MAKE_LEAGUE)
REMINDERS = make_league.reminders(BBSES)


def scratch():
    """A directory for the runs: on tmpfs where there is one."""
    base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    return tempfile.mkdtemp(prefix="tovan-kills-", dir=base)


def start(game):
    return subprocess.Popen(harness.tovan_command(), cwd=game, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def timed_run(game):
    began = time.monotonic()
    code = start(game).wait()
    return code, time.monotonic() - began


def state(game):
    """The netmail directory's messages (the header's moment blanked), the
    log's lines as its readers cut them (their moments blanked), both
    sorted, and the names in the netmail directory that are no N.msg."""
    netmail = os.path.join(game, "netmail")
    others = [n for n in os.listdir(netmail)
              if not (n.endswith(".msg") and n[:-4].isdigit())]
    log = harness.log_without_moments(game) or b""
    return (sorted(harness.messages_without_moments(game).values()),
            sorted(re.split(rb"\r\n|\r|\n", log)[:-1]), others)


def cut_lines(lines, whole):
    """The lines that are the start of one of the `whole` lines and not one
    of them: what the system had written of a line when it killed the run
    (it ends a killed process's write at a page boundary). The moment of
    such a line is blanked here."""
    def blanked(line):
        return re.sub(rb"[0-9]", b"#", line[:19]) + line[19:]
    known = set(whole)
    return [line for line in lines if line not in known
            and any(w.startswith(blanked(line)) for w in whole)]


def counts(game):
    """(messages, log lines) in the game directory now."""
    netmail = os.path.join(game, "netmail")
    log = os.path.join(game, "TOVAN.LOG")
    lines = 0
    if os.path.exists(log):
        with open(log, "rb") as f:
            lines = f.read().count(b"\r\n")
    return len(os.listdir(netmail)), lines


class KillTest(harness.TempDirTest):

    def setUp(self):
        self.tmp = scratch()
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def test_every_reminder_once_after_many_kills(self):
        league = os.path.join(self.tmp, "league")
        subprocess.run([sys.executable, MAKE_LEAGUE, league, "--bbs", str(BBSES)], check=True)
        # A run never killed, and what it takes: the start of the writing
        # (a second run, which writes nothing) and the whole run.
        whole = os.path.join(self.tmp, "whole")
        shutil.copytree(league, whole, symlinks=True)
        code, full = timed_run(whole)
        self.assertEqual(0, code)
        expected = state(whole)
        self.assertEqual((REMINDERS, REMINDERS, []),
                         (len(expected[0]), len(expected[1]), expected[2]))
        code, idle = timed_run(whole)
        self.assertEqual((0, expected), (code, state(whole)))
        writing = max(full - idle, 0.001)

        rng = random.Random(21)
        # Where the writing starts in a run that has messages to look at:
        # moved later after a kill that came before any message, earlier
        # after one that did not.
        lead = idle
        kills = copies = unlogged = cuts = 0
        began = time.monotonic()
        while kills < KILLS:
            copies += 1
            game = os.path.join(self.tmp, "copy")
            shutil.copytree(league, game, symlinks=True)
            while True:
                written = counts(game)[0]
                # From the start of the writing to the end of what is left.
                delay = lead + rng.uniform(0, writing * (REMINDERS - written + 5) / REMINDERS)
                run = start(game)
                # After the last kill the run goes to its end.
                if kills < KILLS:
                    time.sleep(delay)
                    if run.poll() is None:
                        run.send_signal(signal.SIGKILL)
                code = run.wait()
                if code != -signal.SIGKILL:
                    self.assertEqual(0, code, "copy %d after %d kills" % (copies, kills))
                    break
                kills += 1
                messages, lines = counts(game)
                unlogged += messages > lines
                lead *= 1.1 if messages == written else 0.95
            got = state(game)
            where = "copy %d after %d kills" % (copies, kills)
            # A line a kill cut short stays, on a line of its own; every
            # other line is one a run never killed writes.
            cut = cut_lines(got[1], expected[1])
            got = (got[0], [line for line in got[1] if line not in cut], got[2])
            cuts += len(cut)
            self.assertEqual((REMINDERS, REMINDERS, []), (len(got[0]), len(got[1]), got[2]),
                             where)
            self.assertTrue(expected == got, where + ": not the messages and log lines of "
                            "a run never killed")
            shutil.rmtree(game)
        print("%d kills over %d copies in %.1f s (a whole run %.3f s, of it writing %.3f s); "
              "%d kills left a message without its log line, %d a log line cut short"
              % (kills, copies, time.monotonic() - began, full, writing, unlogged, cuts),
              flush=True)


if __name__ == "__main__":
    # A killed process reports nothing to the sanitizers, and a build with
    # them runs a league many times slower: the kills are the normal
    # build's test (run-tests sets ASAN_OPTIONS for the sanitizer build).
    harness.skip_unless(not os.environ.get("ASAN_OPTIONS"),
                        "the kills run in the build without sanitizers")
    harness.main()
