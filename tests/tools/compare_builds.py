#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs two tovan binaries on the same cases and compares what they leave,
byte for byte: for a refactor that must change nothing a sysop sees.

    tests/tools/compare_builds.py BEFORE AFTER [--wine RUNNER] [--mutated N]

Each case is a game directory made once and copied afresh, at the same path,
for each binary's run: the example league run plainly, --help, --version,
--bogus, RESET x, RESET 3, --dry-run, --history (over a log of the last
days) and the mutated leagues of seeds 1..N (200 by default) as
e2e_mutated_league_test.py makes them. A plain run has standard input from
/dev/null and standard output and error on pipes. Compared: the exit code,
standard output, standard error and every file and folder in the game
directory afterwards (netmail/*.msg, TOVAN.LOG, TOVAN.rst, leftovers).
Masked, as they must differ between two runs: the date and time of the line
naming the run, of each log line, of a stored message's header (bytes 144
to 163), of a hold RESET sets (on the screen and in TOVAN.rst) and the
location of the failure report (`at address XXXX:XXXX`, unit:line moves with
edits); with --mask-system-words also the system's words for a refusal on
the line under a failure report (for binaries of two platforms).

With --wine, the binaries are .exe files run by RUNNER (a build's wine-run,
started and stopped here), and each case gets a mok.bat that rewrites the
report as the Linux cases' mok does. Prints `N cases, D differences` and
the first differences in full; exits 1 when there are any.
"""
import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import harness  # noqa: E402
from e2e_mutated_league_test import make_case  # noqa: E402

REWRITING_BAT = ("@echo off\r\n"
                 "if exist bbsinfo.lst copy /y bbsinfo.lst refresh.tmp >nul\r\n"
                 "if exist refresh.tmp move /y refresh.tmp bbsinfo.lst >nul\r\n")

MOMENT = rb"\d\d-\d\d-\d{4} \d\d:\d\d:\d\d"
OUTPUT_MASKS = [
    (re.compile(rb"^(tovan v[0-9.]+, )" + MOMENT, re.M), rb"\1##-##-#### ##:##:##"),
    (re.compile(rb" at address [0-9A-F]{4}:[0-9A-F]{4}"), b" at address XXXX:XXXX"),
    (re.compile(rb"\d\d/\d\d/\d\d \d\d:\d\d [AP]M"), b"##/##/## ##:## XM"),  # a hold's end
]
LOG_MOMENT = (re.compile(rb"^" + MOMENT + rb"(?= Message sent to )", re.M),
              b"##-##-#### ##:##:##")
SYSTEM_WORDS = re.compile(rb"^((?:File|Directory): (?:(?!, for ).)+?): (.+?)((?:, for .*)?)$")


def mask_output(data, system_words=False):
    for pattern, replacement in OUTPUT_MASKS:
        data = pattern.sub(replacement, data)
    if system_words:  # the line under a failure report
        lines = data.split(b"\n")
        for i, line in enumerate(lines[:-1]):
            if b" at address XXXX:XXXX" in line:
                under = lines[i + 1]
                end = b"\r" if under.endswith(b"\r") else b""
                words = SYSTEM_WORDS.sub(rb"\1: <reason>\3", under[:len(under) - len(end)])
                lines[i + 1] = words + end
        data = b"\n".join(lines)
    return data


def mask_file(name, data, before):
    """A file left in the game directory (`before`: its bytes in the case as
    made, None when the run made it) with its moments masked."""
    base = os.path.basename(name).lower()
    if base.endswith(".msg") and len(data) >= 164:
        return data[:144] + b"#" * 20 + data[164:]
    if base == "tovan.log":
        return LOG_MOMENT[0].sub(LOG_MOMENT[1], data)
    if base == "tovan.rst" and data != before:  # a hold set now: day.fraction
        return re.sub(rb"\.\d+", b".######", data)
    return data


def history_log():
    """A TOVAN.LOG of reminders over the last days, with a line it cannot read."""
    lines = []
    for days, who, address, reason in ((0, "Mok SysOp", "1:234/10", "Old Recon"),
                                       (3, "Dana Wells", "1:234/77", "Old Recon"),
                                       (9, "Mok SysOp", "1:234/10", "Wrong Version"),
                                       (40, "Mok SysOp", "2:250/100", "No Recon's")):
        date = harness.ago(days).replace("/", "-")
        lines.append("%s 03:04:05 Message sent to %s at %s For:%s" % (date, who, address, reason))
    lines.append("not a line of the log")
    return harness.crlf(*lines)


def make_cases(tmp, mutated, wine):
    """(label, arguments, game directory) of every case, made under tmp."""
    cases = []
    for i, args in enumerate([[], ["--help"], ["--version"], ["--bogus"], ["RESET", "x"],
                              ["RESET", "3"], ["--dry-run"], ["--history"]]):
        files = {"TOVAN.LOG": history_log()} if args == ["--history"] else {}
        game = harness.game_dir(os.path.join(tmp, "case%d" % i), files, example=True)
        cases.append(("example " + " ".join(args or ["(plain)"]), args, game))
    for seed in range(1, mutated + 1):
        game, chosen = make_case(os.path.join(tmp, "seed%d" % seed), seed)
        if wine:
            with open(os.path.join(game, "mok.bat"), "w", newline="") as f:
                f.write(REWRITING_BAT)
        cases.append(("mutated seed %d (%s)" % (seed, ", ".join(chosen)), [], game))
    return cases


def run(command, case_dir, place, system_words):
    """Runs command in a fresh copy of case_dir at `place`: {what: bytes}."""
    shutil.rmtree(place, ignore_errors=True)
    shutil.copytree(case_dir, place, symlinks=True)
    made = harness.snapshot(case_dir)
    try:
        p = subprocess.run(command, cwd=place, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        result = {"exit code": b"%d" % p.returncode,
                  "stdout": mask_output(p.stdout, system_words),
                  "stderr": mask_output(p.stderr, system_words)}
    except subprocess.TimeoutExpired:
        result = {"exit code": b"no end within 120 s"}
    for name, data in harness.snapshot(place).items():
        result["file " + name] = (b"<folder>" if data is None
                                  else mask_file(name, data, made.get(name)))
    return result


def show(what, a, b):
    """The difference of one item, line by line with control bytes shown."""
    lines = [[repr(line)[1:] for line in (x or b"<missing>").split(b"\n")] for x in (a, b)]
    return "--- %s\n" % what + "\n".join(difflib.unified_diff(
        lines[0], lines[1], "before", "after", lineterm="", n=2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--wine", metavar="RUNNER", help="runs .exe binaries with RUNNER")
    parser.add_argument("--mutated", type=int, default=200, help="mutated leagues (200)")
    parser.add_argument("--shown", type=int, default=5, help="differences shown in full (5)")
    parser.add_argument("--mask-system-words", action="store_true",
                        help="mask the system's words under a failure report")
    options = parser.parse_args()
    launcher = [os.path.abspath(options.wine)] if options.wine else []
    binaries = [os.path.abspath(b) for b in (options.before, options.after)]
    tmp = tempfile.mkdtemp(prefix="tovan-compare-")
    if launcher:
        subprocess.run(launcher + ["--start"], check=True)
    try:
        cases = make_cases(os.path.join(tmp, "cases"), options.mutated, bool(launcher))
        place = os.path.join(tmp, "run", "game")
        differences = []
        for label, args, game in cases:
            a, b = (run(launcher + [binary] + args, game, place, options.mask_system_words)
                    for binary in binaries)
            for what in sorted(set(a) | set(b)):
                if a.get(what) != b.get(what):
                    differences.append((label, what, a.get(what), b.get(what)))
        print("%d cases, %d differences" % (len(cases), len(differences)))
        for label, what, x, y in differences[:options.shown]:
            print("\n== %s\n%s" % (label, show(what, x, y)))
    finally:
        if launcher:
            subprocess.run(launcher + ["--stop"])
        shutil.rmtree(tmp, ignore_errors=True)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
