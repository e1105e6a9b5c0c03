# SPDX-License-Identifier: GPL-2.0-or-later
"""The end-to-end harness: game directories, plain runs and terminal runs.

A terminal run starts the built binary in a real pseudo-terminal and feeds
what it writes into pyte, an 80x25 terminal emulator, so tests read back the
screen a sysop would see, colours included.
"""
import contextlib
import datetime
import itertools
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
EXAMPLE = os.path.join(ROOT, "examples", "league")
CRASHMAIL = shutil.which("crashmail") or "/usr/bin/crashmail"  # Debian's tosser


def build_dir():
    return os.path.abspath(os.environ.get("TOVAN_BUILD_DIR") or os.path.join(ROOT, "build"))


def tovan():
    return os.path.abspath(os.environ.get("TOVAN_BINARY") or os.path.join(build_dir(), "tovan"))


def version_number():
    """The version number the build was made with, from the header CMake
    generates from project(): what the program shows is checked against it."""
    with open(os.path.join(build_dir(), "generated", "run", "version.h")) as header:
        return re.search(r'kVersionText\[\] = "v([^"]+)"', header.read()).group(1)


def title():
    """The title line of the program's first screen and of --version."""
    return "Tovan v" + version_number()


def test_tool(name, variable):
    """A test tool built beside the binary (tests/CMakeLists.txt): its path
    from the environment variable CTest sets, else from the build tree."""
    return os.environ.get(variable) or os.path.join(build_dir(), "tests", name)


def write_message_tool():
    """The tool that writes stored messages with the program's writer."""
    return test_tool("write_message", "TOVAN_WRITE_MESSAGE")


def launcher():
    """The program that starts the binary, as a list: empty for a native
    binary; for a cross-built tovan.exe the build's wine-run, from
    TOVAN_LAUNCHER."""
    value = os.environ.get("TOVAN_LAUNCHER")
    return [value] if value else []


def tovan_command(args=(), binary=None):
    """The command line that runs tovan with `args`: the built binary after
    its launcher, or `binary` (another program, run as it is)."""
    return [*([binary] if binary else [*launcher(), tovan()]), *args]


def skip_unless(condition, reason):
    """Ends the whole script as skipped (CTest's code 77) with the reason."""
    if not condition:
        print("SKIPPED: " + reason)
        sys.exit(77)


def skip_unless_built(tool):
    """Ends the script as skipped when a test tool has not been built."""
    skip_unless(os.path.exists(tool), "the %s tool is not built at %s"
                % (os.path.basename(tool), tool))


def game_dir(tmp, files=None, example=False):
    """A game directory under tmp: a copy of the example league when asked,
    then the given files (name -> bytes or str; None deletes the file)."""
    path = os.path.join(tmp, "game")
    if example:
        shutil.copytree(EXAMPLE, path)
    else:
        os.makedirs(path, exist_ok=True)
    for name, content in (files or {}).items():
        target = os.path.join(path, name)
        if content is None:
            if os.path.exists(target):
                os.remove(target)
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if isinstance(content, str):
            content = content.encode("latin-1")
        with open(target, "wb") as f:
            f.write(content)
    return path


def crlf(*lines):
    """Lines joined as the league's files hold them, each ended by CR LF."""
    return "".join(line + "\r\n" for line in lines)


def run_plain(cwd, args=(), stdin=b"", timeout=120, binary=None):
    """Runs tovan with standard input and output not a terminal: no pauses,
    plain text out. Returns (exit code, stdout bytes)."""
    p = subprocess.run(tovan_command(args, binary), cwd=cwd, input=stdin,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    return p.returncode, p.stdout


RUN_LINE = re.compile(rb"tovan v[0-9.]+, \d\d-\d\d-\d{4} \d\d:\d\d:\d\d, [^\n]*\n")


def without_run_line(output):
    """A plain run's output without the first line that names the run (its
    version, date, time and directory), for comparing runs made in other
    directories or at other moments."""
    m = RUN_LINE.match(output)
    return output[m.end():] if m else output


def run_split(cwd, args=(), stdin=b"", timeout=120, binary=None):
    """As run_plain, with standard error kept apart: (exit code, stdout,
    stderr)."""
    p = subprocess.run(tovan_command(args, binary), cwd=cwd, input=stdin,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    return p.returncode, p.stdout, p.stderr


def wait_for(condition, seconds=60):
    """Waits until condition() holds; fails after `seconds`."""
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            raise AssertionError("waited %d s in vain" % seconds)
        time.sleep(0.02)


@contextlib.contextmanager
def run_held(cwd, started, timeout=120):
    """Starts tovan in cwd, whose refresh wrapper makes the file `started`
    and then waits for a file "go" beside it, and runs the block while the
    run is held there. Leaving the block makes "go" and waits for the run;
    the list given to the block then holds its (exit code, output)."""
    ended = []
    run = subprocess.Popen(tovan_command(), cwd=cwd, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE)
    try:
        wait_for(lambda: os.path.exists(os.path.join(cwd, started)))
        yield ended
        open(os.path.join(cwd, "go"), "w").close()
        out = run.communicate(timeout=timeout)[0]
        ended.extend((run.returncode, out))
    finally:
        # Also when the block failed: the wrapper ends (a Windows wrapper
        # outlives a killed run and would hold the test's output open).
        open(os.path.join(cwd, "go"), "w").close()
        if run.poll() is None:
            run.kill()
            run.wait()


def snapshot(path):
    """Every file under path (relative name -> bytes) and every directory
    (relative name -> None): what a run that must touch nothing leaves."""
    found = {}
    for top, dirs, names in os.walk(path):
        for name in dirs:
            found[os.path.relpath(os.path.join(top, name), path)] = None
        for name in names:
            full = os.path.join(top, name)
            with open(full, "rb") as f:
                found[os.path.relpath(full, path)] = f.read()
    return found


# pyte names the eight ANSI colours and marks the bright ones (SGR 90-97) bold.
PC_COLOURS = {
    "black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5, "brown": 6,
    "white": 7,
}


class Screen:
    """What the terminal shows: 25 rows of 80 cells, rows and columns from 1."""

    def __init__(self, pyte_screen, raw):
        self._screen = pyte_screen
        self.raw = raw  # every byte the program wrote to the terminal

    def row_text(self, row):
        line = self._screen.buffer[row - 1]
        return "".join(line[c].data for c in range(80))

    def text(self):
        return "\n".join(self.row_text(r).rstrip() for r in range(1, 26))

    def fg(self, row, column):
        ch = self._screen.buffer[row - 1][column - 1]
        base = 7 if ch.fg == "default" else PC_COLOURS[ch.fg]
        return base + (8 if ch.bold else 0)

    def bg(self, row, column):
        ch = self._screen.buffer[row - 1][column - 1]
        return 0 if ch.bg == "default" else PC_COLOURS[ch.bg]

    def find(self, text):
        """(row, column) of the first row holding text, or None."""
        for r in range(1, 26):
            c = self.row_text(r).find(text)
            if c >= 0:
                return r, c + 1
        return None

    @property
    def cursor(self):
        return self._screen.cursor.y + 1, self._screen.cursor.x + 1

    @property
    def title(self):
        return self._screen.title


def pc_screen():
    """A pyte screen of 80x25 on which, as on a real terminal, a dark
    foreground (SGR 30-37) after a bright one (SGR 90-97) is dark again:
    pyte keeps its bright mark (bold) until a reset. The program never asks
    for bold itself, so bold here means a bright colour only."""
    import pyte

    class PcScreen(pyte.Screen):
        def select_graphic_rendition(self, *attrs):
            super().select_graphic_rendition(*attrs)
            bright = None
            for attr in attrs:
                if 30 <= attr <= 37:
                    bright = False
                elif 90 <= attr <= 97:
                    bright = True
            if bright is not None:
                self.cursor.attrs = self.cursor.attrs._replace(bold=bright)

    return PcScreen(80, 25)


def spawn_in_terminal(cwd, args=(), term="xterm", binary=None, env=None, typed_ahead=b""):
    """Starts tovan (or `binary`) in cwd on a new 80x25 pseudo-terminal with
    TERM set to `term` (None: unset) and the variables of `env` added; gives
    (pid, the terminal's master side). `typed_ahead` is typed before the
    program starts, as keys pressed while the shell was starting it. A run
    that a test ends by a signal leaves no core file."""
    import fcntl
    import resource
    import struct
    import termios
    command = tovan_command(args, binary)
    if typed_ahead:
        go_read, go_write = os.pipe()
    pid, fd = pty.fork()
    if pid == 0:
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        os.chdir(cwd)
        if term is None:
            os.environ.pop("TERM", None)
        else:
            os.environ["TERM"] = term
        os.environ.update(env or {})
        if typed_ahead:
            os.close(go_write)
            os.read(go_read, 1)  # the keys are in the terminal's input now
        os.execv(command[0], command)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    if typed_ahead:
        os.close(go_read)
        os.write(fd, typed_ahead)
        read_terminal(fd, 0.3)  # their echo: the terminal has taken them
        os.write(go_write, b"x")
        os.close(go_write)
    return pid, fd


def read_terminal(fd, seconds=0.05):
    """What the program wrote to the terminal within `seconds`: b"" when it
    wrote nothing or has closed it."""
    r, _, _ = select.select([fd], [], [], seconds)
    if not r:
        return b""
    try:
        return os.read(fd, 65536)
    except OSError:
        return b""


def run_terminal(cwd, args=(), keys=b"", nudge=False, timeout=60, term="xterm",
                 binary=None, env=None, after=None, typed_ahead=b""):
    """Runs tovan in a pseudo-terminal of 80x25, with the variables of `env`
    added. `typed_ahead` is typed before the program starts (as
    spawn_in_terminal does); `keys` are typed once the program is up, or,
    with `after`, once that text shows on the screen (as a sysop types at a
    prompt); with `nudge` a key is typed every half second after them (a key
    ends the pause it comes in and every later one). Returns (exit code,
    Screen)."""
    import pyte

    screen = pc_screen()
    stream = pyte.ByteStream(screen)
    pid, fd = spawn_in_terminal(cwd, args, term, binary, env, typed_ahead)
    raw = bytearray()
    start = time.time()
    sent = False
    last_nudge = 0.0
    status = None
    while True:
        now = time.time()
        if now - start > timeout:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            raise AssertionError("tovan did not end within %ss; screen:\n%s"
                                 % (timeout, Screen(screen, bytes(raw)).text()))
        if not sent and now - start > 0.3 and (
                after is None or any(after in row for row in screen.display)):
            os.write(fd, keys)
            sent = True
        if nudge and sent and now - last_nudge > 0.5:
            os.write(fd, b" ")
            last_nudge = now
        data = read_terminal(fd)
        if data:
            raw += data
            stream.feed(data)
            continue
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = st
            # what is left after the end
            while True:
                data = read_terminal(fd, 0.1)
                if not data:
                    break
                raw += data
                stream.feed(data)
            break
    os.close(fd)
    code = os.waitstatus_to_exitcode(status)
    return code, Screen(screen, bytes(raw))


class TempDirTest(unittest.TestCase):
    """A test case with a fresh temporary directory, removed afterwards."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tovan-e2e-")
        self.addCleanup(shutil.rmtree, self.tmp, True)


def main():
    skip_unless(os.path.exists(tovan()), "the tovan binary is not built at " + tovan())
    unittest.main(verbosity=2)


# ---- Leagues and what a run leaves behind -----------------------------------

def ago(days):
    """The date `days` before today as bbsinfo.lst writes it, MM/DD/YYYY."""
    return (datetime.date.today() - datetime.timedelta(days=days)).strftime("%m/%d/%Y")


def serial(moment):
    """The date serial of a datetime: days since 30 December 1899."""
    delta = moment - datetime.datetime(1899, 12, 30)
    return delta.days + delta.seconds / 86400


def report_line(number, name, date="", version="", filled=False):
    """A BBS line of bbsinfo.lst: number 1-3, name 5-34, date 40-51, version
    66-75; `filled` pads the version with blanks to column 75."""
    return "%3s %-30s%5s%-12s%14s%s" % (number, name, "", date, "", version.ljust(10) if filled
                                        else version)


def joined_rows(rows):
    """One printed line from the screen rows (or plain lines) it took: a line
    longer than 80 columns runs on into the next row."""
    return "".join(row.ljust(80) for row in rows[:-1]) + rows[-1] if rows else ""


def last_line(output, expected=None):
    """The last line of a plain run's output, which plain output never cuts
    at column 80: compared with `expected`, it shows that line ended the
    output (the audit's summary)."""
    lines = output.decode("utf-8").splitlines()
    return lines[-1] if lines else ""


NOT_COORDINATOR = b" You are not the LC as far as we are showing"

FAILURE_REPORT = re.compile(r"(\S.*) in module (.{8}) at address ([0-9A-F]{4}):([0-9A-F]{4})")


def failure_report(output):
    """The failure report in a plain run's output: (error text, module, unit
    code, the lines under it), or None when the output holds none."""
    lines = output.decode("utf-8", "replace").splitlines()
    for i, line in enumerate(lines):
        m = FAILURE_REPORT.fullmatch(line)
        if m:
            return m.group(1), m.group(2), m.group(3), lines[i + 1:]
    return None


def failure_detail(output):
    """The line under the failure report in a plain run's output: its rows,
    up to an empty one, joined as joined_rows does. An AssertionError when
    the output holds no report."""
    report = failure_report(output)
    if report is None:
        raise AssertionError("no failure report in:\n" + output.decode("utf-8", "replace"))
    rows = list(itertools.takewhile(bool, report[3]))
    return joined_rows(rows)


def failure_of(output):
    """(error text, module) of the failure report in a plain run's output,
    or None."""
    report = failure_report(output)
    return report[:2] if report else None


LOG_LINE = re.compile(rb"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d) Message sent to (.*) For:(.*)")


def log_entries(data):
    """(moment, recipient, reason) for each CR LF line of a TOVAN.LOG; the log
    must end with a whole line (or be empty)."""
    lines = data.split(b"\r\n")
    assert lines[-1] == b"", "the log ends inside a line: %r" % lines[-1]
    entries = []
    for line in lines[:-1]:
        m = LOG_LINE.fullmatch(line)
        assert m, line
        moment = datetime.datetime.strptime(m.group(1).decode(), "%m-%d-%Y %H:%M:%S")
        entries.append((moment, m.group(2).decode("latin-1"), m.group(3).decode("latin-1")))
    return entries


def messages_without_moments(game):
    """name (lower case) -> bytes of every stored message in the game's
    netmail directory, with the header's date and time field (bytes 144 to
    163) blanked, so runs at different moments compare byte for byte."""
    found = {}
    directory = os.path.join(game, "netmail")
    for name in os.listdir(directory):
        if name.startswith("."):
            continue
        with open(os.path.join(directory, name), "rb") as f:
            data = f.read()
        found[name.lower()] = data[:144] + b"#" * 20 + data[164:]
    return found


def log_without_moments(game):
    """The game's TOVAN.LOG with the moment of each line blanked; None when
    there is no log."""
    path = os.path.join(game, "TOVAN.LOG")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return LOG_LINE.sub(lambda m: b"##-##-#### ##:##:## Message sent to " + m.group(2) +
                            b" For:" + m.group(3), f.read())


# A stand-in game for a test that lays out the report itself: its refresh
# rewrites bbsinfo.lst (in any letter case) with the lines it holds, as a new
# file under the same name, as the game's own refresh makes a new report. A
# report that is missing or no ordinary file is left as it is.
REWRITING_GAME = ("#!/bin/sh\n"
                  "for f in [Bb][Bb][Ss][Ii][Nn][Ff][Oo].[Ll][Ss][Tt]; do\n"
                  "  [ -f \"$f\" ] && cat \"$f\" >.refresh.tmp && "
                  "mv .refresh.tmp \"$f\"\n"
                  "done\n"
                  "exit 0\n")


def quiet_example(tmp, name="game"):
    """The example league with its report written once by its stand-in game
    (CR LF, as the game writes it) and that game replaced by one that
    rewrites the report with the lines it holds (REWRITING_GAME), so that a
    test can change the report."""
    path = game_dir(os.path.join(tmp, name), example=True)
    subprocess.run(["sh", "./mok", "bbsinfo"], cwd=path, check=True)
    with open(os.path.join(path, "mok"), "w") as f:
        f.write(REWRITING_GAME)
    return path


def keep_report_lines(game, count):
    """Cuts the game's bbsinfo.lst to its header and its first `count` BBS
    lines (for a quiet_example, whose game leaves the report as it is)."""
    report = os.path.join(game, "bbsinfo.lst")
    with open(report, "rb") as f:
        lines = f.read().split(b"\r\n")
    with open(report, "wb") as f:
        f.write(b"\r\n".join(lines[:count + 1]) + b"\r\n")


def highest_number(directory):
    """The highest number N of the N.msg files in a directory, 0 for none."""
    highest = 0
    for name in os.listdir(directory):
        stem, _, extension = name.partition(".")
        if extension.lower() == "msg" and stem.isdigit():
            highest = max(highest, int(stem))
    return highest


def parse_packet(data):
    """A type 2+ packet: its 4D destination and its messages, each a dict."""
    assert len(data) >= 60, "packet too short: %d bytes" % len(data)
    (orig_node, dest_node) = struct.unpack_from("<HH", data, 0)
    assert struct.unpack_from("<H", data, 18)[0] == 2, "not a type 2 packet"
    (orig_net, dest_net) = struct.unpack_from("<HH", data, 20)
    cap_valid = struct.unpack_from(">H", data, 40)[0]
    cap_word = struct.unpack_from("<H", data, 44)[0]
    assert cap_word & 1 and cap_valid == cap_word, "not a type 2+ packet"
    (orig_zone, dest_zone, orig_point, dest_point) = struct.unpack_from("<HHHH", data, 46)
    destination = (dest_zone, dest_net, dest_node, dest_point)
    messages = []
    pos = 58
    while True:
        (kind,) = struct.unpack_from("<H", data, pos)
        if kind == 0:
            break
        assert kind == 2, "packed message of type %d at %d" % (kind, pos)
        (m_orig_node, m_dest_node, m_orig_net, m_dest_net, attribute, cost) = \
            struct.unpack_from("<HHHHHH", data, pos + 2)
        pos += 14
        date_time = data[pos:pos + 20]
        pos += 20
        fields = []
        for _ in range(4):  # to, from, subject, text: each ends in a NUL
            end = data.index(b"\0", pos)
            fields.append(data[pos:end])
            pos = end + 1
        messages.append({
            "to": fields[0], "from": fields[1], "subject": fields[2], "text": fields[3],
            "attribute": attribute, "date_time": date_time,
            "dest_2d": (m_dest_net, m_dest_node), "orig_2d": (m_orig_net, m_orig_node),
        })
    return destination, messages


# ---- Faults made for real: mounts, full disks, stored messages ------------

def skip_with_reason(test, reason):
    """Skips one test with its reason, printed so that the log shows it."""
    print("SKIPPED %s: %s" % (test.id(), reason), flush=True)
    test.skipTest(reason)


def mount_or_skip(test, target, *options):
    """Mounts with `mount <options> <target>`, unmounted lazily when the test
    ends however it ends; skips the test where mounting is not possible."""
    if os.geteuid() != 0:
        skip_with_reason(test, "mounting needs root")
    if shutil.which("mount") is None:
        skip_with_reason(test, "no mount command")
    p = subprocess.run(["mount", *options, target], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    if p.returncode != 0:
        skip_with_reason(test, "mount %s not permitted: %s"
                         % (" ".join(options), p.stdout.decode(errors="replace").strip()))
    test.addCleanup(subprocess.run, ["umount", "-l", target], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)


def small_tmpfs(test, target, size):
    """A tmpfs of `size` (as mount takes it, e.g. "64k") mounted at target."""
    os.makedirs(target, exist_ok=True)
    mount_or_skip(test, target, "-t", "tmpfs", "-o", "size=" + size, "tmpfs")


def read_only_bind(test, source, target):
    """source seen read-only at target (a bind mount remounted read-only)."""
    os.makedirs(target, exist_ok=True)
    mount_or_skip(test, target, "--bind", source)
    mount_or_skip(test, target, "-o", "remount,bind,ro")


def fill_leaving(directory, blocks, name="filler.bin"):
    """Fills the file system of directory with one file until exactly
    `blocks` blocks are free. Returns the block size."""
    st = os.statvfs(directory)
    if st.f_bavail < blocks:
        raise AssertionError("only %d blocks free in %s" % (st.f_bavail, directory))
    with open(os.path.join(directory, name), "wb") as f:
        f.write(b"\0" * ((st.f_bavail - blocks) * st.f_bsize))
    left = os.statvfs(directory).f_bavail
    if left != blocks:
        raise AssertionError("%d blocks free in %s, wanted %d" % (left, directory, blocks))
    return st.f_bsize


def set_line(path, number, text):
    """Replaces line `number` (from 1) of a CR LF file."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[number - 1] = text.encode("latin-1") if isinstance(text, str) else text
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


MESSAGE_END = b" \r\n \r\n \r\n"  # every reminder's text ends with three space lines


def parse_stored_message(data):
    """The fields of a stored message (dict), or ValueError saying what is
    wrong: a 190-byte header whose names, subject and date end in NUL, the
    INTL line right after it and a FLAGS line. "body" is what follows."""
    if len(data) < 190:
        raise ValueError("only %d bytes" % len(data))
    fields = {}
    for key, start, width in (("from", 0, 36), ("to", 36, 36), ("subject", 72, 72),
                              ("date_time", 144, 20)):
        field = data[start:start + width]
        if b"\0" not in field:
            raise ValueError("%s field without NUL: %r" % (key, field))
        fields[key] = field[:field.index(b"\0")]
    if not data[190:].startswith(b"\x01INTL "):
        raise ValueError("no INTL line at 190: %r" % data[190:200])
    kludges_end = data.find(b"\x01FLAGS ", 190)
    if kludges_end < 0 or data.find(b"\r", kludges_end) < 0:
        raise ValueError("no FLAGS line")
    fields["intl"] = data[196:data.index(b"\r", 190)]
    fields["body"] = data[data.index(b"\r", kludges_end) + 1:]
    return fields


def cpack_package(test, build, generator, out):
    """The one package that CPack's `generator` (DEB, ZIP) makes of `build`
    in the folder `out`, wanted alone there: its path."""
    p = subprocess.run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"),
                        "-G", generator, "-B", out],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if p.returncode != 0:
        raise AssertionError("cpack -G %s ended with %d:\n%s" % (
            generator, p.returncode, p.stdout.decode(errors="replace")))
    packages = [n for n in os.listdir(out) if n.endswith("." + generator.lower())]
    test.assertEqual(1, len(packages), packages)
    return os.path.join(out, packages[0])


def main_counting_skips():
    """As main(), but a script whose every test was skipped ends as skipped
    (CTest's code 77), so a run that could make none of its faults shows."""
    skip_unless(os.path.exists(tovan()), "the tovan binary is not built at " + tovan())
    program = unittest.main(verbosity=2, exit=False)
    result = program.result
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(77)
    sys.exit(0 if result.wasSuccessful() else 1)
