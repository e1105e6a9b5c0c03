# SPDX-License-Identifier: GPL-2.0-or-later
"""tovan --history on a generated TOVAN.LOG of 60 days: one line per
recipient address for the days asked, the lines it cannot read counted, a
missing log and a bad number of days; it writes nothing, answers while a
run holds the directory's lock, and waits for a run that is appending to
the log."""
import datetime
import fcntl
import os
import subprocess
import time

import harness
from harness import game_dir, run_split

TODAY = datetime.date.today()


def log_line(day, name, address, reason):
    return "%s 09:30:00 Message sent to %s at %s For:%s\r\n" % (
        day.strftime("%m-%d-%Y"), name, address, reason)


def sixty_days():
    """Three recipients over 60 days, one address written two ways, and
    lines that are no log lines."""
    lines = []
    for back in range(59, -1, -1):
        day = TODAY - datetime.timedelta(days=back)
        if back % 2 == 0:
            lines.append(log_line(day, "Mok SysOp", "1:234/10", "Old Recon"))
        if back % 5 == 0:
            lines.append(log_line(day, "Dana Wells", "1:234/077" if back else "1:234/77",
                                  "Wrong Version" if back % 10 else "No Recon's"))
        if back in (3, 40):
            lines.append(log_line(day, "Point Sysop", "2:250/100.5", "Old Recon"))
        if back in (1, 45):
            lines.append("a note the coordinator typed\r\n")
    return "".join(lines).encode()


def expected(days):
    first = TODAY - datetime.timedelta(days=days - 1)
    shown = lambda d: d.strftime("%m/%d/%Y")
    rows = []
    old = [b for b in range(days) if b % 2 == 0]
    dana = [b for b in range(days) if b % 5 == 0]
    point = [b for b in (3, 40) if b < days]
    wrong = len([b for b in dana if b % 10])
    counts = [(n, why) for n, why in ((wrong, "Wrong Version"), (len(dana) - wrong, "No Recon's"))
              if n]
    reasons = ", ".join("%d %s" % c for c in sorted(counts, key=lambda c: (-c[0], c[1])))
    found = [("1:234/10", "Mok SysOp", len(old), "%d Old Recon" % len(old), old),
             ("1:234/77", "Dana Wells", len(dana), reasons, dana),
             ("2:250/100.5", "Point Sysop", len(point), "%d Old Recon" % len(point), point)]
    found.sort(key=lambda f: -f[2])
    for address, name, count, why, backs in found:
        if count:
            rows.append("%s  %s  %d (%s)  %s-%s" % (
                address, name, count, why, shown(TODAY - datetime.timedelta(days=max(backs))),
                shown(TODAY - datetime.timedelta(days=min(backs)))))
    total = sum(f[2] for f in found)
    rows.append("%d reminders to %d addresses in the last %d days (%s-%s), 2 lines not read" % (
        total, len([f for f in found if f[2]]), days, shown(first), shown(TODAY)))
    return rows


class HistoryTest(harness.TempDirTest):

    def test_the_days_asked_for(self):
        game = game_dir(self.tmp, {"TOVAN.LOG": sixty_days()})
        before = harness.snapshot(game)
        for args, days in ((["--history", "7"], 7), (["--history"], 30), (["--HISTORY", "30"], 30)):
            with self.subTest(args=args):
                code, out, err = run_split(game, args)
                self.assertEqual((0, b""), (code, err))
                self.assertEqual(expected(days), out.decode().splitlines())
        self.assertEqual(before, harness.snapshot(game))

    def test_a_bad_number_of_days_and_a_missing_log(self):
        game = game_dir(self.tmp, {})
        self.assertEqual((0, b"No TOVAN.LOG in this directory\n", b""),
                         run_split(game, ["--history"]))
        for days in ("0", "3651", "-3", "two", "7 7"):
            with self.subTest(days=days):
                code, out, err = run_split(game, ["--history"] + days.split())
                self.assertEqual(2, code)
                self.assertIn(b"unknown command line", err)
                self.assertIn(b"--history [days]", err)
        self.assertEqual([], os.listdir(game))

    def test_answers_beside_a_run_and_waits_for_an_append(self):
        game = game_dir(self.tmp, {"TOVAN.LOG": sixty_days()})
        # A run at work holds TOVAN.LCK: the history does not need it.
        with open(os.path.join(game, "TOVAN.LCK"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            code, out, _ = run_split(game, ["--history", "7"], timeout=10)
            self.assertEqual(0, code)
            self.assertEqual(expected(7), out.decode().splitlines())
        # A run appending holds the log's own lock: the read waits for it,
        # and then sees the line whole.
        with open(os.path.join(game, "TOVAN.LOG"), "ab") as log:
            fcntl.flock(log, fcntl.LOCK_EX)
            reader = subprocess.Popen(harness.tovan_command(["--history", "1"]), cwd=game,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            time.sleep(0.5)
            self.assertIsNone(reader.poll(), "the read did not wait for the lock")
            log.write(log_line(TODAY, "Late Sysop", "1:234/99", "Old Recon").encode())
            log.flush()
            fcntl.flock(log, fcntl.LOCK_UN)
        out, _ = reader.communicate(timeout=10)
        self.assertEqual(0, reader.returncode)
        self.assertIn("1:234/99  Late Sysop  1 (1 Old Recon)", out.decode())

    def test_a_last_line_without_its_end_is_left_out(self):
        # A line without its end is one being written; the reminders'
        # once-a-day match takes it, the history does not.
        partial = sixty_days() + log_line(TODAY, "Half", "1:1/1", "Old Recon").encode()[:-2]
        game = game_dir(self.tmp, {"TOVAN.LOG": partial})
        code, out, _ = run_split(game, ["--history", "7"])
        self.assertEqual(0, code)
        self.assertEqual(expected(7), out.decode().splitlines())


if __name__ == "__main__":
    harness.main()
