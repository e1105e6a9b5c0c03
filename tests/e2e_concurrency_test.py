# SPDX-License-Identifier: GPL-2.0-or-later
"""Two runs of one league at once, writing into one netmail directory while
another program keeps taking the next message numbers itself and a tosser
reads every message the moment its name appears.
"""
import multiprocessing
import os
import shutil
import struct
import subprocess
import tempfile
import time

import harness
from harness import MESSAGE_END, parse_stored_message

EXTRA_BBSES = 300  # beyond the example's eight, each with an old recon
LEAGUES = ("42", "43")  # the league identifiers of the two copies


def other_message(number):
    """A whole stored message from another program, telling its number."""
    def field(text, width):
        return text + b"\0" * (width - len(text))
    header = (field(b"Other Writer", 36) + field(b"Someone", 36) +
              field(b"other %d" % number, 72) + field(b"01 Jan 26  00:00:00", 20) +
              struct.pack("<13h", 0, 1, 2, 0, 1, 1, 0, 0, 0, 0, 0, 385, 0))
    return header + b"\x01INTL 1:1/1 1:1/2\r\x01FLAGS \rother %d\r\n" % number + MESSAGE_END


def other_writer(directory, stop, results):
    """Creates the next two numbers above the highest, exclusively, until
    stopped; sends back what it wrote under each number."""
    written = {}
    while not stop.is_set():
        top = max(harness.highest_number(directory), 1)  # 1.msg is a tosser's mark
        for number in (top + 1, top + 2):
            try:
                fd = os.open(os.path.join(directory, "%d.msg" % number),
                             os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
            except FileExistsError:
                continue
            content = other_message(number)
            os.write(fd, content)
            os.close(fd)
            written["%d.msg" % number] = content
        time.sleep(0.001)
    results.send(written)


def reader(directory, stop, results):
    """Opens each *.msg as soon as it appears and notes the names whose
    content did not read as a whole message, with what it read. New names
    come just above the highest, so those are tried directly between full
    listings of the directory."""
    seen, broken = set(), {}
    top = 0

    def look(name):
        try:
            with open(os.path.join(directory, name), "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return False
        seen.add(name)
        try:
            parse_stored_message(data)
            if not data.endswith(MESSAGE_END):
                raise ValueError("no end")
        except ValueError as e:
            broken[name] = (str(e), data)
        return True

    while True:
        last_pass = stop.is_set()
        for name in os.listdir(directory):
            if name.endswith(".msg") and name not in seen:
                look(name)
        top = max([top] + [int(n.split(".")[0]) for n in seen if n.split(".")[0].isdigit()])
        for _ in range(50):
            for number in range(top + 1, top + 4):
                if "%d.msg" % number not in seen and look("%d.msg" % number):
                    top = max(top, number)
        if last_pass:
            break
    results.send((seen, broken))


def big_league(tmp, league_id, netmail):
    """The example league with EXTRA_BBSES more failing BBSes and its
    messages going to the shared `netmail` directory."""
    game = harness.game_dir(tmp, example=True)
    subprocess.run(["./mok", "bbsinfo"], cwd=game, check=True)
    with open(os.path.join(game, "mok"), "w") as f:
        f.write(harness.REWRITING_GAME)  # the report written here stays
    old = time.strftime("%m/%d/%Y", time.localtime(time.time() - 20 * 86400))
    with open(os.path.join(game, "bbsinfo.lst"), "ab") as report, \
            open(os.path.join(game, "MOnodes.dat"), "ab") as nodes:
        for n in range(9, 9 + EXTRA_BBSES):
            name = "Extra BBS %d" % n
            report.write(b"%3d %-30s%5s%-12s%14s%-10s\r\n"
                         % (n, name.encode(), b"", old.encode(), b"", b"1.21"))
            nodes.write(harness.crlf(str(n), name, "1:300/%d" % n).encode())
    cfg = os.path.join(game, "bbs.cfg")
    harness.set_line(cfg, 5, netmail)
    harness.set_line(cfg, 6, league_id)
    return game


class ConcurrentRunsTest(harness.TempDirTest):

    def test_two_runs_and_another_writer_share_one_netmail_directory(self):
        """Every reminder of both runs lands whole under a number of its own,
        nothing the other writer made is touched, the reader never sees a
        partial reminder, and no temporary file is left."""
        netmail = os.path.join(self.tmp, "netmail")
        os.makedirs(netmail)
        games = [big_league(os.path.join(self.tmp, "run" + lid), lid, netmail)
                 for lid in LEAGUES]
        expected = 5 + EXTRA_BBSES

        fork = multiprocessing.get_context("fork")
        helpers = []
        for target in (other_writer, reader):
            stop = fork.Event()
            receive, send = fork.Pipe(duplex=False)
            process = fork.Process(target=target, args=(netmail, stop, send))
            process.start()
            helpers.append((process, stop, receive))
        runs = []
        try:
            start = time.time()
            for game in games:
                runs.append(subprocess.Popen([harness.tovan()], cwd=game,
                                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                             stderr=subprocess.STDOUT))
            outputs = [run.communicate(timeout=60)[0] for run in runs]
            elapsed = time.time() - start
        finally:
            for run in runs:
                if run.poll() is None:
                    run.kill()
                    run.wait()
            # The writer first, so that the reader's last pass sees all.
            received = []
            for process, stop, receive in helpers:
                stop.set()
                received.append(receive.recv())
                process.join(10)
            written, (seen, broken) = received

        for run, out in zip(runs, outputs):
            self.assertEqual(0, run.returncode, out[-2000:])
            self.assertEqual(expected, out.count(b"Message Written to"))
        names = os.listdir(netmail)
        self.assertEqual([], [n for n in names if not n.endswith(".msg")])
        self.assertTrue(written, "the other writer got no number")
        for name, content in written.items():
            with open(os.path.join(netmail, name), "rb") as f:
                self.assertEqual(content, f.read(), name)
        # What the reader could not parse may only be the other writer's file
        # caught between its creation and its one write.
        for name, (reason, data) in broken.items():
            self.assertTrue(name in written, "%s read as %s: %r" % (name, reason, data[-60:]))
            self.assertTrue(written[name].startswith(data), name)
        self.assertEqual(set(names), seen)

        numbers = {lid: [] for lid in LEAGUES}
        destinations = {lid: [] for lid in LEAGUES}
        for name in sorted(set(names) - set(written)):
            with open(os.path.join(netmail, name), "rb") as f:
                data = f.read()
            fields = parse_stored_message(data)
            self.assertTrue(data.endswith(MESSAGE_END), name)
            league = fields["from"][len(b"Mok League "):-len(b" LC")].decode()
            self.assertIn(league, numbers, name)
            other = (set(LEAGUES) - {league}).pop()
            self.assertNotIn(b"League %s LC" % other.encode(), data, name)
            self.assertNotIn(b"Other Writer", data, name)
            numbers[league].append(int(name.split(".")[0]))
            destinations[league].append(fields["intl"].split()[0].decode())
        # Each BBS once per run: the example's five and the extra ones.
        every = sorted(["1:234/10", "2:250/100", "1:234/21", "1:234/77", "2:250/100"] +
                       ["1:300/%d" % n for n in range(9, 9 + EXTRA_BBSES)])
        for lid, game in zip(LEAGUES, games):
            self.assertEqual(every, sorted(destinations[lid]), lid)
            with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
                self.assertEqual(expected, f.read().count(b"\r\n"))
        # The runs overlapped: their numbers interleave.
        a, b = (sorted(numbers[lid]) for lid in LEAGUES)
        self.assertTrue(a[0] < b[-1] and b[0] < a[-1], (a[0], a[-1], b[0], b[-1]))
        print("two runs of %d reminders in %.1fs beside %d other messages"
              % (expected, elapsed, len(written)))

    def test_writers_appending_to_one_log(self):
        """Four writers adding lines to one TOVAN.LOG at once, each line
        under the log's lock: every line of each is there, whole, none
        written over another (with the end found and written apart, lines
        were lost)."""
        tool = harness.test_tool("append_log", "TOVAN_APPEND_LOG")
        # tmpfs where there is one: syncs cost nothing, so the writers meet
        # most often.
        work = "/dev/shm" if os.path.isdir("/dev/shm") else self.tmp
        directory = tempfile.mkdtemp(dir=work)
        self.addCleanup(shutil.rmtree, directory, True)
        count = 2000
        writers = [subprocess.Popen([tool, str(count), "W%d" % w], cwd=directory)
                   for w in range(4)]
        for writer in writers:
            self.assertEqual(0, writer.wait(timeout=120))
        with open(os.path.join(directory, "TOVAN.LOG"), "rb") as f:
            entries = harness.log_entries(f.read())
        self.assertEqual(sorted("W%d at 1:1/%d" % (w, i) for w in range(4)
                                for i in range(1, count + 1)),
                         sorted(entry[1] for entry in entries))

if __name__ == "__main__":
    harness.main()
