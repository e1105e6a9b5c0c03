# SPDX-License-Identifier: GPL-2.0-or-later
"""Start-up of the built binary in real game directories: the reset option
and the hold file, the title, the optional files, the game refresh and the
wrong-directory screen, pauses, the failure report, and the terminal left
as it was found."""
import datetime
import os
import signal
import subprocess
import termios
import time
import unittest

import harness
from harness import game_dir, run_plain, run_terminal, serial

WRONG_DIR = [
    " You are not running this from the game's Dir ",
    " If this is a Mistake Please contact Pelrune",
    " Reason for Error: No Velmora *.EXE in this Dir.",
]


def wrong_directory_detail(directory):
    """The line under the wrong-directory screen for a game directory."""
    return "No MOK.EXE, ZIN.EXE or QZ.EXE in " + os.path.realpath(directory)


def hold_text(moment):
    """How the hold refusal shows a moment: MM/DD/YY HH:MM AM/PM, rounded to
    the nearest second first."""
    moment = (moment + datetime.timedelta(seconds=0.5)).replace(microsecond=0)
    return moment.strftime("%m/%d/%y %I:%M %p")


def stand_in_game(name, log="calls.log"):
    """A game program that notes its name and arguments in calls.log and
    writes to standard output, which the refresh command sends to NUL."""
    return "#!/bin/sh\necho \"%s $*\" >> %s\necho noise from %s\n" % (name, log, name)


def make_executable(path):
    os.chmod(path, 0o755)


class StartupTest(harness.TempDirTest):

    def test_wrong_directory_screen(self):
        d = game_dir(self.tmp, {"email.dat": ""})
        code, screen = run_terminal(d, keys=b"x")
        self.assertEqual(code, 1)  # a refusal a script can tell from a run
        self.assertEqual(screen.find(harness.title()), (2, 35))
        self.assertEqual(screen.fg(2, 35), 10)
        self.assertEqual(screen.row_text(4).rstrip(), "Useing EMAIL.DAT to send Email")
        for row, line in enumerate(WRONG_DIR, start=5):
            self.assertEqual(screen.row_text(row).rstrip(), line.rstrip())
            self.assertEqual(screen.fg(row, 2), 15)
        # Under it, in grey, which files were looked for and where.
        detail = wrong_directory_detail(d)
        self.assertEqual(detail[:80], screen.row_text(8).rstrip())
        self.assertEqual(7, screen.fg(8, 1))
        # The cursor is left below the last row used, in the default colours.
        self.assertGreaterEqual(screen.cursor[0], 9)

    def test_plain_output_reads_like_the_screen(self):
        d = game_dir(self.tmp, {"HOLD.DAT": ""})
        code, out = run_plain(d)
        self.assertEqual(code, 1)
        self.assertNotIn(b"\x1b", out)
        lines = out.decode("utf-8").splitlines()
        self.assertIn(harness.title(), [l.strip() for l in lines])
        self.assertIn("Hold.Dat file found Will hold systems listed", lines)
        self.assertEqual([l.rstrip() for l in WRONG_DIR] + [wrong_directory_detail(d)], lines[-4:])

    def test_closed_standard_input_never_waits(self):
        d = game_dir(self.tmp)
        start = time.time()
        p = subprocess.run([harness.tovan()], cwd=d, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, preexec_fn=lambda: os.close(0))
        self.assertEqual(p.returncode, 1)
        self.assertLess(time.time() - start, 3)

    def test_closed_standard_descriptors_take_no_file_of_the_run(self):
        """Run from a caller that closed standard output and error (tovan
        >&- 2>&-): the run's own files keep what is theirs. The stand-in game
        copies the run's lock file while the run holds it; the screen must
        not have gone into it."""
        normal = harness.quiet_example(self.tmp, "normal")
        closed = harness.quiet_example(self.tmp, "closed")
        with open(os.path.join(closed, "mok")) as f:
            game = f.read()
        with open(os.path.join(closed, "mok"), "w") as f:
            f.write(game.replace("#!/bin/sh\n", "#!/bin/sh\ncat TOVAN.LCK >lock.seen\n", 1))
        self.assertEqual(0, run_plain(normal)[0])
        for closing in ((1,), (1, 2), (0, 1, 2)):
            for name in os.listdir(os.path.join(closed, "netmail")):
                if not name.startswith("."):
                    os.remove(os.path.join(closed, "netmail", name))
            if os.path.exists(os.path.join(closed, "TOVAN.LOG")):
                os.remove(os.path.join(closed, "TOVAN.LOG"))
            p = subprocess.run([harness.tovan()], cwd=closed, stdin=subprocess.DEVNULL,
                               preexec_fn=lambda fds=closing: [os.close(fd) for fd in fds],
                               timeout=60)
            self.assertEqual(0, p.returncode, closing)
            with open(os.path.join(closed, "lock.seen"), "rb") as f:
                self.assertEqual(b"", f.read(), closing)
            self.assertEqual(harness.messages_without_moments(normal),
                             harness.messages_without_moments(closed), closing)
            self.assertEqual(harness.log_without_moments(normal),
                             harness.log_without_moments(closed), closing)

    def test_pause_waits_its_ticks_without_a_key_and_ends_on_one(self):
        far = datetime.datetime.now() + datetime.timedelta(days=3)
        files = {"TOVAN.rst": " %.6f" % serial(far)}
        start = time.time()
        run_terminal(game_dir(self.tmp, files))
        self.assertGreater(time.time() - start, 1.9)  # 36 ticks of 18.2 Hz
        start = time.time()
        run_terminal(game_dir(self.tmp, files), keys=b"x")
        self.assertLess(time.time() - start, 1.5)

    def test_every_present_game_is_refreshed_in_order(self):
        d = game_dir(self.tmp, {"MOK.EXE": "", "QZ.EXE": "", "mok": stand_in_game("mok"),
                                "QZ": stand_in_game("QZ")})
        make_executable(os.path.join(d, "mok"))
        make_executable(os.path.join(d, "QZ"))
        code, out = run_plain(d)
        self.assertEqual(code, 1)
        with open(os.path.join(d, "calls.log")) as f:
            self.assertEqual(f.read(), "mok bbsinfo\nQZ bbsinfo\n")
        self.assertNotIn(b"noise", out)  # >>NUL discarded the games' output
        # With no coord.key the confirmation's first pass fails: the game was
        # found, so this is not the wrong-directory screen.
        self.assertNotIn(WRONG_DIR[0].encode(), out)


class HoldFileTest(harness.TempDirTest):

    def test_hold_in_force_shows_the_refusal_and_keeps_the_file(self):
        until = datetime.datetime.now().replace(microsecond=0) + datetime.timedelta(days=2)
        d = game_dir(self.tmp, {"tovan.RST": " %.10f" % serial(until), "MOK.EXE": ""})
        code, screen = run_terminal(d, keys=b"x")
        self.assertEqual(code, 0)
        self.assertEqual(screen.find(harness.title()), (2, 35))
        self.assertEqual(screen.row_text(3).strip(), "")
        self.assertEqual(screen.row_text(4).rstrip(),
                         " Reset Flag is still valid, Please delete tovan.RST if")
        self.assertEqual(screen.row_text(5).rstrip(),
                         " you want to resume normal operations. Else Tovan will not")
        self.assertEqual(screen.row_text(6).rstrip(), " Run until after " + hold_text(until))
        self.assertEqual(screen.fg(6, 2), 10)
        self.assertTrue(os.path.exists(os.path.join(d, "tovan.RST")))
        # The name shown is the one on the disk: the command it suggests works.
        subprocess.run(["rm", screen.row_text(4).split()[-2]], cwd=d, check=True)
        self.assertFalse([n for n in os.listdir(d) if n.lower() == "tovan.rst"])

    def test_a_hold_is_compared_to_the_minute(self):
        # A check that were a day out either way would let a hold of less
        # than a day go (RESET 1 and the next run would send everything) or
        # keep one that has just ended.
        now = datetime.datetime.now()
        for remark, until, held in (
                ("ends within the next hour", now + datetime.timedelta(hours=1), True),
                ("ended a minute ago", now - datetime.timedelta(minutes=1), False)):
            with self.subTest(remark):
                d = game_dir(os.path.join(self.tmp, str(held)),
                             {"TOVAN.rst": " %.10f" % serial(until)})
                code, out = run_plain(d)
                self.assertEqual(0 if held else 1, code, out)
                self.assertEqual(held, b" Reset Flag is still valid" in out)
                self.assertEqual(held, os.path.exists(os.path.join(d, "TOVAN.rst")))

    def test_passed_or_unreadable_hold_is_deleted_and_the_run_goes_on(self):
        for content in [" 1", "not a number", " 45123.5"]:
            with self.subTest(content=content):
                d = game_dir(self.tmp, {"TOVAN.rst": content})
                code, out = run_plain(d)
                self.assertEqual(code, 1)  # on to the wrong-directory screen
                self.assertFalse(os.path.exists(os.path.join(d, "TOVAN.rst")))
                self.assertIn(WRONG_DIR[0].rstrip().encode(), out)

    def test_empty_hold_file_is_input_past_end_of_file(self):
        for content in ["", "\x1aafter the end mark"]:
            with self.subTest(content=content):
                code, out = run_plain(game_dir(self.tmp, {"TOVAN.rst": content}))
                self.assertEqual(code, 255)
                text = out.decode()
                self.assertRegex(text, r"\nInput past end of file in module TOVAN    "
                                       r"at address [0-9A-F]{4}:[0-9A-F]{4}\n"
                                       r"File: TOVAN.rst\n$")
                self.assertNotIn("Press any key", text)  # output is not a terminal

    def test_read_only_hold_file_that_must_go_is_an_access_error(self):
        d = game_dir(self.tmp, {"TOVAN.rst": " 1"})
        os.chmod(os.path.join(d, "TOVAN.rst"), 0o444)
        code, out = run_plain(d)
        self.assertEqual(code, 255)
        self.assertIn(b"Path/File access error in module TOVAN    at address", out)
        # The system's own words for a file that may not be deleted.
        self.assertEqual("File: TOVAN.rst: Permission denied", harness.failure_detail(out))

    def test_failure_report_waits_for_a_key_on_a_terminal(self):
        code, screen = run_terminal(game_dir(self.tmp, {"TOVAN.rst": ""}), nudge=True)
        self.assertEqual(code, 255)
        row, col = screen.find("Input past end of file in module TOVAN    at address")
        self.assertEqual(col, 1)
        self.assertEqual(screen.row_text(row + 1).rstrip(), "File: TOVAN.rst")
        self.assertEqual(screen.fg(row + 1, 1), 7)
        self.assertEqual(screen.row_text(row + 2).strip(), "")
        self.assertEqual(screen.row_text(row + 3).rstrip(), "Press any key to return to system")


class ResetOptionTest(harness.TempDirTest):

    def reset(self, args, entry, files=None):
        d = game_dir(self.tmp, files)
        before = serial(datetime.datetime.now()) - 2 / 86400
        code, out = run_plain(d, args, stdin=entry)
        after = serial(datetime.datetime.now()) + 2 / 86400
        return d, code, out, before, after

    def stored(self, d):
        names = [n for n in os.listdir(d) if n.lower() == "tovan.rst"]
        self.assertEqual(len(names), 1)
        with open(os.path.join(d, names[0]), "rb") as f:
            return f.read()

    def test_reset_writes_the_moment_days_ahead(self):
        cases = [  # command line, entry, days
            (["reset"], b"2\n", 2),
            (["  RESET  "], b"2.5\n", 2),  # half to even
            (["Reset"], b"3.5\n", 4),
            (["RESET"], b"3,4\n1\n", 1),  # Redo from start, then the next line
        ]
        for args, entry, days in cases:
            with self.subTest(args=args, entry=entry):
                d, code, out, before, after = self.reset(args, entry)
                self.assertEqual(code, 0)
                text = self.stored(d)
                self.assertTrue(text.startswith(b" ") or text.startswith(b"-"), text)
                self.assertNotIn(b"\r", text)
                value = float(text)
                self.assertGreaterEqual(value, before + days)
                self.assertLessEqual(value, after + days)
                lines = out.decode().splitlines()
                self.assertEqual(lines[0],
                                 " This is the Reset option. Please enter the amount of days")
                self.assertEqual(lines[1], " That you would like TOVAN to skip running.")
                self.assertTrue(lines[2].startswith(" Number of Days:"))
                if b"," in entry:
                    self.assertIn("Redo from start", lines)
                moment = datetime.datetime(1899, 12, 30) + datetime.timedelta(days=value)
                self.assertEqual(lines[-1], " Tovan will not run until after " + hold_text(moment))

    def test_reset_replaces_a_hold_in_force(self):
        d, code, _, before, after = self.reset(["reset"], b"1\n", {"tovan.rst": " 99999.5"})
        self.assertEqual(code, 0)
        value = float(self.stored(d))  # one number, the new one
        self.assertGreaterEqual(value, before + 1)
        self.assertLessEqual(value, after + 1)

    def test_reset_with_days_holds_without_asking_and_says_until_when(self):
        cases = [  # command line, days
            (["RESET", "3"], 3),
            (["reset", "2.5"], 2),  # the entry's rounding: half to even
            (["  Reset 3.5  "], 4),  # one argument holding blanks is the same tail
        ]
        for args, days in cases:
            with self.subTest(args=args):
                d, code, out, before, after = self.reset(args, b"")
                self.assertEqual(code, 0)
                value = float(self.stored(d))
                self.assertGreaterEqual(value, before + days)
                self.assertLessEqual(value, after + days)
                self.assertNotIn(b"Number of Days", out)
                moment = datetime.datetime(1899, 12, 30) + datetime.timedelta(days=value)
                self.assertEqual(out.decode().splitlines(),
                                 [" Tovan will not run until after " + hold_text(moment)])

    def test_less_than_a_day_sets_no_hold_and_keeps_the_one_in_force(self):
        # A sysop who answers with nothing, a word or 0 believes the league
        # on hold; a moment that has passed would let the next run send.
        cases = [  # command line, entry, what the refusal quotes
            (["RESET"], b"\n", ""),
            (["RESET"], b"", ""),  # end of input: the empty entry
            (["RESET"], b"two\n", "two"),
            (["RESET"], b"0\n", "0"),
            (["RESET"], b"-1\n", "-1"),
            (["RESET"], b"0.4\n", "0.4"),
            (["RESET", "0"], b"", "0"),
            (["RESET", "-1"], b"", "-1"),
            (["reset", "0.5"], b"", "0.5"),  # half to even: 0
        ]
        for held in (False, True):
            for args, entry, quoted in cases:
                with self.subTest(args=args, entry=entry, held=held):
                    files = {"TOVAN.rst": " 99999.5"} if held else None
                    d, code, out, _, _ = self.reset(args, entry, files)
                    self.assertEqual(code, 2, out)
                    self.assertEqual(out.decode().splitlines()[-1],
                                     'No hold set: "%s" is not a number of days of 1 or more'
                                     % quoted)
                    self.assertNotIn(b"Tovan will not run until after", out)
                    if held:
                        self.assertEqual(self.stored(d), b" 99999.5")
                    else:
                        self.assertFalse([n for n in os.listdir(d) if n.lower() == "tovan.rst"])

    def test_days_out_of_range_overflow_before_the_file_is_touched(self):
        for args, entry in [(["reset"], b"40000\n"), (["RESET", "32767.5"], b"")]:
            with self.subTest(args=args):
                d, code, out, _, _ = self.reset(args, entry, {"TOVAN.rst": " 1"})
                self.assertEqual(code, 255)
                self.assertIn(b"Overflow in module TOVAN    at address", out)
                self.assertEqual(self.stored(d), b" 1")

    def test_reset_prompt_in_a_terminal(self):
        d = game_dir(self.tmp)
        code, screen = run_terminal(d, ["reset"], keys=b"12\x7f\r")  # typed 12, corrected
        self.assertEqual(code, 0)
        self.assertEqual(screen.row_text(3).rstrip(), " Number of Days: 1")
        self.assertEqual(screen.fg(1, 2), 7)  # the start-up colours stay
        self.assertTrue(screen.row_text(4).startswith(" Tovan will not run until after "))
        self.assertEqual(screen.fg(4, 2), 7)
        self.assertEqual(float(self.stored(d)) // 1,
                         serial(datetime.datetime.now()) // 1 + 1)


class TerminalRestoreTest(harness.TempDirTest):

    def assert_restored_after_signal(self, pid, fd, signal_number, end=None):
        """Waits for the run to die of the signal (`end` ends it, once the
        terminal is seen in the run's mode); the terminal's modes must be
        back and the colours reset. Gives all that the run wrote."""
        raw = termios.tcgetattr(fd)
        self.assertFalse(raw[3] & termios.ICANON)  # keys one at a time while running
        if end:
            end()
        _, status = os.waitpid(pid, 0)
        self.assertTrue(os.WIFSIGNALED(status))
        self.assertEqual(os.WTERMSIG(status), signal_number)
        restored = termios.tcgetattr(fd)
        self.assertTrue(restored[3] & termios.ICANON)
        self.assertTrue(restored[3] & termios.ECHO)
        out = b""
        try:
            while True:
                chunk = os.read(fd, 65536)
                if not chunk:
                    break
                out += chunk
        except OSError:
            pass
        os.close(fd)
        self.assertIn(b"\x1b[0m", out)  # colours reset on the way out
        self.assertNotIn(b"\x1b[?1049h", out)  # never the alternate screen
        return out

    def test_terminal_is_restored_after_sigterm(self):
        pid, fd = harness.spawn_in_terminal(game_dir(self.tmp))
        time.sleep(1.0)  # inside the wrong-directory screen's 5-second pause
        self.assert_restored_after_signal(pid, fd, signal.SIGTERM,
                                          lambda: os.kill(pid, signal.SIGTERM))

    def test_a_fault_of_the_program_restores_the_terminal(self):
        tool = harness.test_tool("throwing_run", "TOVAN_THROWING_RUN")
        if not os.path.exists(tool):
            harness.skip_with_reason(self, "the test tool is not built at " + tool)
        for how in ["throw", "abort"]:
            with self.subTest(how=how):
                pid, fd = harness.spawn_in_terminal(self.tmp, [how], binary=tool)
                time.sleep(0.5)  # inside the failing step's 1-second pause
                out = self.assert_restored_after_signal(pid, fd, signal.SIGABRT)
                self.assertIn(b"A step that is about to fail", out)
                if how == "throw":
                    # The terminal was given back before the exception went on
                    # to end the program with the runtime's complaint.
                    self.assertLess(out.rindex(b"\x1b[0m"), out.index(b"std::logic_error"))


if __name__ == "__main__":
    harness.main()
