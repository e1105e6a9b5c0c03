# SPDX-License-Identifier: GPL-2.0-or-later
"""The built binary on a real 80x25 pseudo-terminal as a shell leaves it: the
screen without colours when NO_COLOR asks for that, and keys typed during a
run, which end its pauses and never reach the shell after it."""
import os
import re
import sys
import time

import harness
from harness import game_dir, run_terminal

SGR = re.compile(rb"\x1b\[[0-9;]*m")

# Runs the command of its arguments on the terminal it was given, then reads
# what is left in that terminal's input, as the shell would at its prompt,
# and prints it; ends with the command's exit code.
LEFTOVER_READER = r"""
import os, subprocess, sys, termios
code = subprocess.call(sys.argv[1:])
attrs = termios.tcgetattr(0)
attrs[3] &= ~(termios.ICANON | termios.ECHO)
attrs[6][termios.VMIN] = 0
attrs[6][termios.VTIME] = 3
termios.tcsetattr(0, termios.TCSANOW, attrs)
print("LEFT=%r" % os.read(0, 100), flush=True)
sys.exit(code)
"""


def run_then_read_leftovers(cwd, args=(), typed_ahead=b"", keys=b"", timeout=60):
    """Runs tovan on a pseudo-terminal, keys typed before it starts and,
    once it is up, `keys`; gives (exit code, seconds taken, what a shell
    would read from the terminal afterwards)."""
    start = time.time()
    code, screen = run_terminal(cwd, ["-c", LEFTOVER_READER, *harness.tovan_command(args)],
                                keys=keys, timeout=timeout, binary=sys.executable,
                                typed_ahead=typed_ahead)
    taken = time.time() - start
    left = re.search(rb"LEFT=(b'.*?')\r?\n", screen.raw)
    if not left:
        raise AssertionError("the reader printed nothing: %r" % screen.raw[-300:])
    return code, taken, eval(left.group(1))


class TerminalTest(harness.TempDirTest):

    def test_no_color_draws_the_same_screen_without_colour(self):
        runs = {}
        for remark, env in (("colour", {}), ("NO_COLOR empty", {"NO_COLOR": ""}),
                            ("NO_COLOR=1", {"NO_COLOR": "1"})):
            tmp = os.path.join(self.tmp, str(len(runs)))
            code, screen = run_terminal(game_dir(tmp, example=True), keys=b"x", env=env)
            self.assertEqual(0, code, remark)
            runs[remark] = screen
        plain, empty, coloured = runs["NO_COLOR=1"], runs["NO_COLOR empty"], runs["colour"]
        self.assertIsNone(SGR.search(plain.raw), "a colour sequence with NO_COLOR=1")
        self.assertIsNotNone(SGR.search(empty.raw), "an empty NO_COLOR is no request")
        self.assertEqual(coloured.text(), plain.text())
        self.assertEqual(coloured.cursor, plain.cursor)
        summary = plain.find("8 BBSes:")
        self.assertIsNotNone(summary, plain.text())
        self.assertEqual(15, coloured.fg(*summary))
        self.assertEqual([7] * 80, [plain.fg(summary[0], c) for c in range(1, 81)])

    def test_keys_typed_during_a_run_never_reach_the_shell(self):
        cases = [
            # remark, arguments, typed before the start, typed during the run,
            # the most seconds the run may take
            ("a key and an arrow key before the audit's first pause", [], b"q\x1b[A", b"", 4),
            ("keys typed while the pauses run", [], b"", b"ab", 4),
            ("keys typed ahead of a run that never pauses", ["RESET", "3"], b"xyz\x1b[B", b"",
             4),
        ]
        for number, (remark, args, ahead, during, seconds) in enumerate(cases):
            with self.subTest(remark):
                tmp = os.path.join(self.tmp, str(number))
                code, taken, left = run_then_read_leftovers(
                    game_dir(tmp, example=True), args, ahead, during)
                self.assertEqual(0, code)
                self.assertEqual(b"", left)
                # Ten pauses of a second without the key.
                self.assertLess(taken, seconds)

    def test_without_a_key_the_pauses_run(self):
        # The same reader with nothing typed: the pauses take their time and
        # nothing is left over (the reader itself takes nothing away).
        code, taken, left = run_then_read_leftovers(game_dir(self.tmp, example=True))
        self.assertEqual((0, b""), (code, left))
        self.assertGreater(taken, 9)


if __name__ == "__main__":
    harness.skip_unless(not harness.launcher(), "a Linux terminal test")
    try:
        import pyte  # noqa: F401
    except ImportError:
        harness.skip_unless(False, "needs python3-pyte")
    harness.main()
