# SPDX-License-Identifier: GPL-2.0-or-later
"""The cross-built tovan.exe under Wine, in real game directories, beside the
Linux build of the same sources: the wrong-directory screen, the reset and
the hold, a full audit of the example league with a Windows stand-in game
(mok.bat), league files with other line ends and byte-order marks, the
command-line forms, a refresh that cannot run, the failure report and Ctrl-C,
on an 80x25 pseudo-terminal read back through pyte and in batch. Each
scenario runs both programs on twin directories and wants the same screens,
output, exit codes, messages and log lines (apart from the date and time
fields, the message names' case and the system's words for a refusal on the
line under a failure report). Two tovan.exe runs into one netmail
directory share it safely; a second run of the day and --resend go by the
log alike, league files that are directories are refused alike, and a
second tovan.exe in a directory where one is at work does nothing.

TOVAN_LAUNCHER names the build's wine-run, TOVAN_BINARY tovan.exe and
TOVAN_LINUX_BINARY the Linux build's tovan; without Wine or the Linux build
the script skips."""
import os
import re
import shutil
import signal
import subprocess
import time

import harness
from harness import (log_without_moments, messages_without_moments, run_split,
                     run_terminal)
from league_fixture import read_message


def run_plain(*args, **options):
    """harness.run_plain without the line that names the run: its time and
    its directory differ between the twin runs."""
    code, out = harness.run_plain(*args, **options)
    return code, harness.without_run_line(out)


LINUX = os.environ.get("TOVAN_LINUX_BINARY") or ""

OBJDUMP = "x86_64-w64-mingw32-objdump"
# What every Windows has: tovan.exe is linked statically against the rest.
SYSTEM_DLLS = {"KERNEL32.DLL", "MSVCRT.DLL", "SHELL32.DLL", "USER32.DLL", "ADVAPI32.DLL"}

# The sysop's wrapper beside the game: on Windows it would start the DOS game
# in an emulator; here it notes how it was called. cmd must pick it before
# MOK.EXE, which is no program at all in the example league.
# The stand-in rewrites the report with the lines it holds, as a new file
# under the same name (copy keeps the time; the move gives it a file of its
# own), as harness.REWRITING_GAME does on the Linux side.
REWRITE_BAT = ("if exist bbsinfo.lst copy /y bbsinfo.lst refresh.tmp >nul\r\n"
               "if exist refresh.tmp move /y refresh.tmp bbsinfo.lst >nul\r\n")
MOK_BAT = "@echo off\r\necho mok %*>>calls.log\r\necho noise from mok\r\n" + REWRITE_BAT
# A BBS name made to attack a terminal: an OSC title, a bell, a CSI through
# the 8-bit introducer, and the CP437 bytes for a smile, shades and a block.
HOSTILE = b"\x1b]0;pwn\x07\x01\x9b2J\xb0\xb1\xb2\xdb\x1b[31m"
HOSTILE_GLYPHS = "\u2190]0;pwn\u2022\u263a\u00a22J\u2591\u2592\u2593\u2588\u2190[31m"


# The line under a failure report that names a file or directory with the
# system's words for its refusal: strerror's on Linux, FormatMessageW's on
# Windows (Wine's own texts under Wine), which differ.
SYSTEM_WORDS = re.compile(r"^((?:File|Directory): (?:(?!, for ).)+?): (.+?)((?:, for .*)?)$")


def without_system_words(lines):
    """The lines with the system's words on the line under a failure report
    put as <reason>, and those words (None when there are none)."""
    lines, words = list(lines), None
    for i, line in enumerate(lines[:-1]):
        if harness.FAILURE_REPORT.fullmatch(line):
            m = SYSTEM_WORDS.match(lines[i + 1])
            if m:
                words = m.group(2)
                lines[i + 1] = m.group(1) + ": <reason>" + m.group(3)
    return lines, words


def twin_leagues(tmp, edit=None):
    """The example league twice, under tmp/windows/game and tmp/linux/game,
    with one report bbsinfo.lst made by the example's own stand-in game and
    a stand-in on each side that rewrites it with the lines it holds: mok.bat
    for Windows, a shell script for Linux. `edit(game)` changes both before the split."""
    base = harness.quiet_example(tmp, "base")
    os.remove(os.path.join(base, "mok"))
    if edit:
        edit(base)
    games = []
    for side, name, script in (("windows", "mok.bat", MOK_BAT),
                               ("linux", "mok", harness.REWRITING_GAME)):
        game = os.path.join(tmp, side, "game")
        shutil.copytree(base, game)
        with open(os.path.join(game, name), "w", newline="") as f:
            f.write(script)
        os.chmod(os.path.join(game, name), 0o755)
        games.append(game)
    return games


def twin_dirs(tmp, files):
    """Two game directories holding the same files (name -> bytes or str)."""
    return [harness.game_dir(os.path.join(tmp, side), files) for side in ("windows", "linux")]


def shown_at_some_point(raw, text):
    """True when some state of an 80x25 terminal fed `raw` shows `text` on a
    row."""
    import pyte
    screen = harness.pc_screen()
    stream = pyte.ByteStream(screen)
    for start in range(0, len(raw), 64):
        stream.feed(raw[start:start + 64])
        if any(text in line for line in screen.display):
            return True
    return False


def cells(screen):
    """Every row of a screen as (text, foreground of each cell, background of
    each cell), and the cursor. A blank shows no foreground."""
    rows = []
    for r in range(1, 26):
        text = screen.row_text(r)
        rows.append((text, [None if text[c - 1] == " " else screen.fg(r, c) for c in range(1, 81)],
                     [screen.bg(r, c) for c in range(1, 81)]))
    return rows, screen.cursor


class WindowsBuildTest(harness.TempDirTest):

    def assert_same_screen(self, windows, linux, own_rows=()):
        """The same cells and cursor; `own_rows` differ (a directory's name)."""
        (win_rows, win_cursor), (lin_rows, lin_cursor) = cells(windows), cells(linux)
        for row, (w, l) in enumerate(zip(win_rows, lin_rows), start=1):
            if row in own_rows:
                continue
            self.assertEqual(l, w, "row %d\nWindows:\n%s\nLinux:\n%s"
                             % (row, windows.text(), linux.text()))
        self.assertEqual(lin_cursor, win_cursor)
        self.assertEqual(linux.title, windows.title)

    def assert_same_run(self, games, args=(), stdin=b""):
        """Runs both programs in batch, wants the same exit code and output;
        gives them."""
        win = run_plain(games[0], args, stdin)
        lin = run_plain(games[1], args, stdin, binary=LINUX)
        self.assertEqual(lin[0], win[0], win[1].decode("utf-8", "replace"))
        lin_lines, lin_words = without_system_words(lin[1].decode("utf-8").splitlines())
        win_lines, win_words = without_system_words(win[1].decode("utf-8").splitlines())
        self.assertEqual(lin_lines, win_lines)
        self.assert_system_words(lin_words, win_words)
        return win

    def assert_system_words(self, linux, windows):
        """Where Linux gave the system's words for a refusal, Windows gives
        its own, in strerror's form: one line, no closing period."""
        self.assertEqual(linux is None, windows is None, (linux, windows))
        if windows is not None:
            self.assertRegex(windows, r"^[ -~]*[^ .]$")

    def assert_same_results(self, games):
        self.assertEqual(messages_without_moments(games[1]), messages_without_moments(games[0]))
        self.assertEqual(log_without_moments(games[1]), log_without_moments(games[0]))

    def test_a_console_program_needing_only_system_dlls(self):
        if not shutil.which("file") or not shutil.which(OBJDUMP):
            harness.skip_with_reason(self, "needs file and " + OBJDUMP)
        kind = subprocess.run(["file", "-b", harness.tovan()], stdout=subprocess.PIPE,
                              check=True).stdout.decode()
        self.assertTrue(kind.startswith("PE32+ executable (console) x86-64"), kind)
        dump = subprocess.run([OBJDUMP, "-p", harness.tovan()], stdout=subprocess.PIPE,
                              check=True).stdout.decode()
        dlls = {d.upper() for d in re.findall(r"DLL Name: (\S+)", dump)}
        self.assertEqual(set(), dlls - SYSTEM_DLLS)
        # Loaded at a random address (also above 4 GB), its data never run.
        flags = set(re.findall(r"^\s+(HIGH_ENTROPY_VA|DYNAMIC_BASE|NX_COMPAT)$", dump, re.M))
        self.assertEqual({"HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT"}, flags, dump)

    def test_wrong_directory_screen_and_plain_text(self):
        games = twin_dirs(self.tmp, {"email.dat": "", "HOLD.DAT": ""})
        # The last line names the directory, each as its system spells it
        # (Wine's drive Z: is the Unix root).
        detail = "No MOK.EXE, ZIN.EXE or QZ.EXE in "
        spelled = ["Z:" + os.path.realpath(games[0]).replace("/", "\\"),
                   os.path.realpath(games[1])]
        win = run_plain(games[0])
        lin = run_plain(games[1], binary=LINUX)
        self.assertEqual((1, 1), (win[0], lin[0]))
        win_lines, lin_lines = (out.decode("utf-8").splitlines() for out in (win[1], lin[1]))
        self.assertEqual([detail + spelled[0], detail + spelled[1]],
                         [win_lines[-1], lin_lines[-1]])
        self.assertEqual(lin_lines[:-1], win_lines[:-1])
        self.assertIn(b" You are not running this from the game's Dir", win[1])
        self.assertNotIn(b"\x1b", win[1])
        win = run_terminal(games[0], keys=b"x", nudge=True)
        lin = run_terminal(games[1], keys=b"x", nudge=True, binary=LINUX)
        self.assertEqual(lin[0], win[0])
        self.assert_same_screen(win[1], lin[1], own_rows=(9,))
        self.assertEqual((detail + spelled[0])[:80], win[1].row_text(9).rstrip())
        self.assertEqual(7, win[1].fg(9, 1))
        self.assertEqual((2, 35), win[1].find(harness.title()))
        self.assertEqual(10, win[1].fg(2, 35))

    def test_ctrl_c_restores_the_console(self):
        import pyte
        game = harness.game_dir(self.tmp)
        pid, fd = harness.spawn_in_terminal(game)
        screen = harness.pc_screen()
        stream = pyte.ByteStream(screen)
        start = time.time()
        # The last line before the pause names the directory.
        shown = lambda: any("or QZ.EXE in" in row for row in screen.display)
        while not shown() and time.time() - start < 20:
            stream.feed(harness.read_terminal(fd))  # up to the pause under the screen
        self.assertTrue(shown())
        os.write(fd, b"\x03")
        _, status = os.waitpid(pid, 0)
        while True:
            data = harness.read_terminal(fd, 0.2)
            if not data:
                break
            stream.feed(data)
        os.close(fd)
        self.assertNotEqual(0, os.waitstatus_to_exitcode(status))
        # The cursor below the screen's last row (where Wine's console echoes
        # the ^C), in the default colours.
        last = max(r for r, row in enumerate(screen.display, start=1)
                   if row.strip() not in ("", "^C"))
        self.assertGreater(screen.cursor.y + 1, last, "\n".join(screen.display))
        self.assertEqual("default", screen.cursor.attrs.fg)
        self.assertLess(time.time() - start, 4, "the pause was not cut short")

    def test_reset_writes_the_hold_and_the_next_run_is_held(self):
        game = harness.game_dir(os.path.join(self.tmp, "windows"))
        code, screen = run_terminal(game, ["reset"], keys=b"3\r")
        self.assertEqual(0, code, screen.text())
        with open(os.path.join(game, "TOVAN.rst"), "rb") as f:
            hold = f.read()
        self.assertRegex(hold, rb"^ \d{5}\.\d+$")
        # The same hold file on Linux: the same refusal, to the minute.
        linux = harness.game_dir(os.path.join(self.tmp, "linux"), {"TOVAN.rst": hold})
        code, out = self.assert_same_run([game, linux])
        self.assertEqual(0, code)
        self.assertTrue(os.path.exists(os.path.join(game, "TOVAN.rst")))

    def test_reset_prompt_screens_as_on_linux(self):
        # Typed at the prompt, as a sysop types: a number, an empty answer, a
        # correction, a line that is asked again, a number too big.
        rows = [(b"2\r", 0), (b"\r", 2), (b"27\x7f\r", 0), (b"3,4\r2\r", 0), (b"99999\r", 255)]
        for n, (keys, expected) in enumerate(rows):
            with self.subTest(keys=keys):
                games = twin_dirs(os.path.join(self.tmp, str(n)), {})
                run = lambda game, **binary: run_terminal(
                    game, ["RESET"], keys=keys, after="Number of Days:", nudge=expected != 0,
                    **binary)
                win, lin = run(games[0]), run(games[1], binary=LINUX)
                self.assertEqual((expected, expected), (win[0], lin[0]), win[1].text())
                self.assert_same_screen(win[1], lin[1])

    def test_the_terminal_stops_echoing_before_the_first_row(self):
        # Wine's console leaves its Unix terminal echoing until input is
        # first looked at; a key typed then would be echoed where the console
        # does not know, and every later row would land out of place.
        import pyte
        import termios
        game = harness.game_dir(self.tmp)
        pid, fd = harness.spawn_in_terminal(game, ["RESET"])
        screen = harness.pc_screen()
        stream = pyte.ByteStream(screen)
        start = time.time()
        try:
            while not any(row.strip() for row in screen.display) and time.time() - start < 20:
                stream.feed(harness.read_terminal(fd))
            self.assertFalse(termios.tcgetattr(fd)[3] & termios.ECHO, "\n".join(screen.display))
        finally:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            os.close(fd)

    def test_redirected_output_has_windows_line_ends(self):
        games = twin_leagues(self.tmp)
        for args in (["--help"], []):
            with self.subTest(args=args):
                out = os.path.join(self.tmp, "out.txt")
                with open(out, "wb") as f:
                    code = subprocess.run(harness.tovan_command(args), cwd=games[0],
                                          stdin=subprocess.DEVNULL, stdout=f,
                                          stderr=subprocess.DEVNULL).returncode
                self.assertEqual(0, code)
                with open(out, "rb") as f:
                    data = f.read()
                self.assertGreater(data.count(b"\r\n"), 3)
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), data)
                self.assertNotIn(b"\r\r", data)
                lin = run_plain(games[1], args, binary=LINUX)[1]
                self.assertEqual(lin.splitlines(), harness.without_run_line(data).splitlines())

    def test_reset_reads_its_days_from_a_pipe(self):
        games = twin_dirs(self.tmp, {})
        code, out = self.assert_same_run(games, ["RESET"], stdin=b"3,4\r\n2\r\n")
        self.assertIn(b"Redo from start", out)
        for game in games:
            self.assertTrue(os.path.exists(os.path.join(game, "TOVAN.rst")))

    def test_full_audit_of_the_example_league(self):
        games = twin_leagues(self.tmp)
        for game in games:
            with open(os.path.join(game, "netmail", "41.msg"), "wb") as f:
                f.write(b"an earlier message")
        code, out = self.assert_same_run(games)
        self.assertEqual(0, code)
        self.assert_same_results(games)
        names = sorted(n for n in os.listdir(os.path.join(games[0], "netmail"))
                       if not n.startswith("."))
        self.assertEqual(["41.msg", "42.MSG", "43.MSG", "44.MSG", "45.MSG", "46.MSG"], names)
        self.assertEqual(5, len(log_without_moments(games[0]).split(b"\r\n")) - 1)
        # The refresh command found the wrapper, not MOK.EXE, and sent the
        # game's own output to NUL.
        with open(os.path.join(games[0], "calls.log"), "rb") as f:
            self.assertEqual(b"mok bbsinfo \r\n", f.read())
        self.assertNotIn(b"noise from mok", out)
        header = read_message(games[0], "42.MSG")["date_time"]
        self.assertRegex(header, rb"^\d\d [A-Z][a-z]{2} \d\d  \d\d:\d\d:\d\d\0$")

    def test_command_line_forms_and_their_exit_codes(self):
        # The forms that must touch nothing leave both directories as they
        # were; the others do as on Linux. (/? is one argument for cmd.)
        rows = [
            (["--help"], True), (["-h"], True), (["/?"], True), (["--version"], True),
            (["--bogus"], True), (["RESET", "2.5"], False), (["--dry-run"], False),
        ]
        for args, untouched in rows:
            games = twin_leagues(os.path.join(self.tmp, "-".join(args).strip("/?-") or "q"))
            before = harness.snapshot(games[0])
            win = run_split(games[0], args)
            lin = run_split(games[1], args, binary=LINUX)
            # The line that names a run holds its directory and its time.
            win = (win[0], harness.without_run_line(win[1]), win[2])
            lin = (lin[0], harness.without_run_line(lin[1]), lin[2])
            # The same text, its lines ended by CR LF on Windows.
            self.assertEqual(lin, (win[0], *(out.replace(b"\r\n", b"\n") for out in win[1:])),
                             args)
            self.assertEqual(win[1].count(b"\n"), win[1].count(b"\r\n"), args)
            if untouched:
                self.assertEqual(before, harness.snapshot(games[0]), args)
                self.assertFalse(os.path.exists(os.path.join(games[0], "calls.log")), args)
            self.assertEqual(messages_without_moments(games[1]), messages_without_moments(games[0]), args)
        self.assertTrue(os.path.exists(os.path.join(games[0], "calls.log")))  # the dry run

    def test_a_refresh_command_that_cannot_run(self):
        games = twin_leagues(self.tmp)
        os.remove(os.path.join(games[0], "mok.bat"))
        os.remove(os.path.join(games[1], "mok"))
        win = run_plain(games[0])
        lin = run_plain(games[1], binary=LINUX)
        self.assertEqual((255, 255), (win[0], lin[0]), win[1])
        self.assertIn(b'"mok bbsinfo >>NUL": put an executable mok.bat beside MOK.EXE', win[1])
        # The same lines but the interpreter's own complaint.
        ours = lambda out, theirs: [l for l in out.splitlines() if not theirs(l)]
        self.assertEqual(ours(lin[1], lambda l: l.startswith(b"/bin/sh:")),
                         ours(win[1].replace(b"mok.bat beside", b"mok beside"),
                              lambda l: b"mok bbsinfo" in l and b"Could not run" not in l))
        self.assertEqual({}, messages_without_moments(games[0]))

    def test_a_wrapper_that_cannot_start_its_emulator(self):
        games = twin_leagues(self.tmp)
        with open(os.path.join(games[0], "mok.bat"), "w", newline="") as f:
            f.write("@echo off\r\nno-such-dos-emulator -fastlaunch -c \"MOK.EXE %*\"\r\n")
        code, out, err = run_split(games[0])
        self.assertEqual(255, code, out)
        shown = harness.failure_detail(out)
        self.assertRegex(shown, r'^Could not run "mok bbsinfo >>NUL": mok\.bat ran but could not '
                                r'start its program \(exit status 9009\): \S.*no-such-dos-emulator')
        # cmd's own words show once: quoted in the detail, not passed on again.
        self.assertNotIn(b"no-such-dos-emulator", err)
        self.assertEqual(1, out.count(b"no-such-dos-emulator"))
        self.assertEqual({}, messages_without_moments(games[0]))

    def test_league_files_with_other_line_ends_and_a_byte_order_mark(self):
        def unix_files(game):
            for name in ("bbs.cfg", "MOnodes.dat", "bbsinfo.lst", "TOVAN.CFG", "Email.dat",
                         "HOLD.dat"):
                path = os.path.join(game, name)
                with open(path, "rb") as f:
                    data = f.read()
                lines = data.replace(b"\r\n", b"\n")
                with open(path, "wb") as f:
                    f.write(b"\xef\xbb\xbf" + (lines.replace(b"\n", b"\r")
                                                if name == "TOVAN.CFG" else lines))
        games = twin_leagues(self.tmp, unix_files)
        code, out = self.assert_same_run(games)
        self.assertEqual(0, code)
        self.assert_same_results(games)
        self.assertEqual(5, len(messages_without_moments(games[0])))

    def test_audit_on_the_screen_with_a_hostile_bbs_name(self):
        def hostile(game):
            harness.set_line(os.path.join(game, "bbsinfo.lst"), 2,
                             b"  1 " + HOSTILE.ljust(30) + b"     " +
                             time.strftime("%m/%d/%Y").encode() + b" " * 16 + b"1.21")
        games = twin_leagues(self.tmp, hostile)
        win = run_terminal(games[0], nudge=True, timeout=120)
        lin = run_terminal(games[1], nudge=True, timeout=120, binary=LINUX)
        self.assertEqual(lin[0], win[0], win[1].text())
        self.assert_same_screen(win[1], lin[1])
        self.assert_same_results(games)
        # The name showed as its glyphs while BBS 1 was audited and never
        # reached the terminal as controls: no title, no bell, no 8-bit CSI.
        self.assertTrue(shown_at_some_point(win[1].raw, HOSTILE_GLYPHS))
        self.assertNotIn(b"\x07", win[1].raw)
        self.assertNotIn(b"\x9b", win[1].raw.replace(b"\xc2\xa2", b""))
        self.assertEqual("", win[1].title)

    def test_no_color_on_the_console(self):
        # NO_COLOR reaches the console through the platform file: no colour
        # attribute is set, so Wine's console writes no colour sequence and
        # every cell keeps the console's own colours. (Without attributes to
        # tell cells apart, Wine's console skips cells it takes for
        # unchanged, so its text is not compared cell for cell here.)
        games = twin_leagues(self.tmp)
        win = run_terminal(games[0], nudge=True, timeout=120, env={"NO_COLOR": "1"})
        lin = run_terminal(games[1], nudge=True, timeout=120, binary=LINUX,
                           env={"NO_COLOR": "1"})
        self.assertEqual((0, 0), (win[0], lin[0]), win[1].text())
        self.assert_same_results(games)
        for screen in (win[1], lin[1]):
            self.assertIsNone(re.search(rb"\x1b\[[0-9;]*m", screen.raw))
            self.assertEqual({7}, {screen.fg(r, c) for r in range(1, 26) for c in range(1, 81)})

    def test_failure_report(self):
        def no_templates(game):
            os.remove(os.path.join(game, "TOVAN.CFG"))
        games = twin_leagues(self.tmp, no_templates)
        code, out = self.assert_same_run(games)
        self.assertEqual(255, code)
        self.assertRegex(out.decode(), r"File not found in module TOVAN    at address "
                                       r"[0-9A-F]{4}:[0-9A-F]{4}")
        # The open refused by the system: the line under the report gives
        # the system's words for it.
        self.assertRegex(harness.failure_detail(out), r"^File: TOVAN\.CFG: \S")
        self.assertEqual({}, messages_without_moments(games[0]))
        # On the console it waits for a key, on both, the line under the
        # report with each system's words.
        win = run_terminal(games[0], nudge=True)
        lin = run_terminal(games[1], nudge=True, binary=LINUX)
        self.assertEqual((255, 255), (win[0], lin[0]))
        row = lin[1].find("File not found in module")[0]
        self.assert_same_screen(win[1], lin[1], own_rows=(row + 1,))
        shown = [without_system_words([screen.row_text(r).rstrip() for r in (row, row + 1)])
                 for screen in (lin[1], win[1])]
        (lin_rows, lin_words), (win_rows, win_words) = shown
        self.assertEqual(lin_rows, win_rows)
        self.assert_system_words(lin_words, win_words)
        self.assertTrue(win[1].find("Press any key to return to system"), win[1].text())

    def test_a_second_run_of_the_day_and_resend(self):
        """The log is read back alike: the second run writes nothing,
        --resend writes every reminder again."""
        games = twin_leagues(self.tmp)
        for args in ([], [], ["--resend"]):
            code, out = self.assert_same_run(games, args)
            self.assertEqual(0, code)
        self.assertIn(b"Already reminded today, no message written!",
                      self.assert_same_run(games)[1])
        self.assertEqual(10, len(log_without_moments(games[0]).split(b"\r\n")) - 1)
        self.assert_same_results(games)

    def test_league_files_that_are_no_ordinary_file(self):
        for name in ("bbs.cfg", "Email.dat", "TOVAN.LOG"):
            def directory(game, name=name):
                if os.path.exists(os.path.join(game, name)):
                    os.remove(os.path.join(game, name))
                os.mkdir(os.path.join(game, name))
            games = twin_leagues(os.path.join(self.tmp, name), directory)
            code, out = self.assert_same_run(games)
            self.assertEqual(255, code)
            self.assertIn(b"File: %s is not a regular file" % name.encode(), out)

    def test_a_second_run_while_the_first_is_in_its_refresh(self):
        games = twin_leagues(self.tmp)
        with open(os.path.join(games[0], "mok.bat"), "w", newline="") as f:
            f.write("@echo off\r\necho mok>>calls.log\r\n:wait\r\n"
                    "if not exist go goto wait\r\n" + REWRITE_BAT)
        with harness.run_held(games[0], "calls.log") as first:
            code, out = run_plain(games[0], timeout=60)
            self.assertEqual((1, b"Another tovan run is working in this directory; "
                                 b"nothing was done.\r\n"), (code, out))
        self.assertEqual(0, first[0], first[1])
        calls = os.path.join(games[0], "calls.log")
        with open(calls, "rb") as f:
            self.assertEqual(1, f.read().count(b"mok"))
        self.assertFalse(os.path.exists(os.path.join(games[0], "TOVAN.LCK")))

    def test_drive_c_mounted_on_the_game_folder(self):
        # DOSBox-X mounting the game's folder as C: writes C:\NETMAIL for
        # its netmail folder: with --drive C=. both programs write there.
        games = twin_leagues(self.tmp)
        for game in games:
            harness.set_line(os.path.join(game, "bbs.cfg"), 5, "C:\\NETMAIL")
        code, out = self.assert_same_run(games, ["--drive", "C=."])
        self.assertEqual(0, code, out)
        self.assert_same_results(games)
        self.assertEqual(5, len([n for n in os.listdir(os.path.join(games[0], "netmail"))
                                 if n.endswith(".MSG")]))
        # Without it, C:\NETMAIL is the system's own, as the path says: here
        # Wine's drive C:, which has no such folder.
        again = twin_leagues(os.path.join(self.tmp, "again"))[0]
        harness.set_line(os.path.join(again, "bbs.cfg"), 5, "C:\\NETMAIL")
        code, out = run_plain(again)
        self.assertEqual(255, code, out)
        self.assertIn("Directory: C:\\NETMAIL:", harness.failure_detail(out))
        self.assertEqual([".gitkeep"], os.listdir(os.path.join(again, "netmail")))

    def test_two_runs_share_one_netmail_directory(self):
        shared = os.path.join(self.tmp, "netmail")
        os.makedirs(shared)
        with open(os.path.join(shared, "41.msg"), "wb") as f:
            f.write(b"an earlier message")
        # Both leagues name the shared directory as a Windows path (Wine's
        # drive Z: is the Unix root).
        windows_path = "Z:" + shared.replace("/", "\\")
        games = []
        for n in (1, 2):
            game = twin_leagues(os.path.join(self.tmp, str(n)))[0]
            harness.set_line(os.path.join(game, "bbs.cfg"), 5, windows_path)
            # Two leagues, each signing as its own: neither takes the other's
            # messages of the day for its own.
            harness.set_line(os.path.join(game, "bbs.cfg"), 6, "League %d" % n)
            games.append(game)
        runs = [subprocess.Popen(harness.tovan_command(), cwd=game, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                for game in games]
        for run in runs:
            out, _ = run.communicate(timeout=120)
            self.assertEqual(0, run.returncode, out)
        names = sorted(os.listdir(shared), key=lambda n: int(n.split(".")[0]))
        self.assertEqual(["41.msg"] + ["%d.MSG" % n for n in range(42, 52)], names,
                         "no number twice, no temporary file left")
        with open(os.path.join(shared, "41.msg"), "rb") as f:
            self.assertEqual(b"an earlier message", f.read())
        for game in games:
            self.assertEqual(5, len(log_without_moments(game).split(b"\r\n")) - 1)


if __name__ == "__main__":
    harness.skip_unless(harness.launcher(), "no Wine launcher (TOVAN_LAUNCHER)")
    harness.skip_unless(os.path.exists(LINUX),
                        "no Linux build to compare with (TOVAN_LINUX_BINARY)")
    harness.skip_unless(shutil.which("sh"), "no sh for the example's stand-in game")
    harness.main()
