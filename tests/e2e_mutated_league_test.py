# SPDX-License-Identifier: GPL-2.0-or-later
"""Whole runs of the built binary on the example league with the files a game
and a coordinator write mutated at random: byte flips, control bytes and
separators put in, cut-off files, repeated and dropped lines, huge numbers.
Whatever the files hold, every run ends normally (exit 0), with the
not-coordinator screen or a refusal of the report that writes no message
(exit 1), or with the failure report and exit 255,
never by a signal, a hang or another code; every stored
message written has the layout a tosser reads; no temporary message file is
left behind; and nothing from the files reaches the output as a terminal
control.

Each case is made from its own seed. A failing case prints its seed; replay
it alone with
    TOVAN_MUTATED_FIRST_SEED=<seed> TOVAN_MUTATED_CASES=1 \
        /usr/bin/python3 tests/e2e_mutated_league_test.py
(TOVAN_MUTATED_CASES sets how many cases run, 1500 by default).
"""
import datetime
import os
import random
import re
import shutil
import subprocess
import tempfile
import unittest

import harness

CASES = int(os.environ.get("TOVAN_MUTATED_CASES", "1500"))
FIRST_SEED = int(os.environ.get("TOVAN_MUTATED_FIRST_SEED", "1"))

# The files the game and the coordinator write, as the mutator may pick them.
MUTABLE = ["bbs.cfg", "MOnodes.dat", "bbsinfo.lst", "TOVAN.CFG", "Email.dat", "HOLD.dat",
           "TOVAN.rst"]

NOT_COORDINATOR = harness.NOT_COORDINATOR
# The refusals of a report that sends nothing, as the audit ends a run.
REPORT_REFUSALS = [b"bbsinfo.lst lists no BBS; nothing was sent.\n",
                   b"The league report looks stale; nothing was sent.\n"]

# Bytes the mutator puts in: line ends, the end-of-file mark, NUL, the
# separators of the league's files, blanks, tabs, an escape, a remark mark.
INSERTS = [b"\r", b"\n", b"\r\n", b"\n\r", b"\x1a", b"\x00", b"|", b":", b"/", b".", b" ",
           b"\t", b"\x1b[2J", b";", b"\xff", b"\x9b"]
HUGE = [b"99999999999999999999", b"32768", b"-32769", b"1e400", b"9D99", b"&HFFFFFFFF",
        b"2147483648", b"-0", b"0" * 140 + b"5", b"99/99/9999", b"02/30/1997", b"00/00/0000"]

NOOP_GAME = harness.REWRITING_GAME  # the report is the test's own


def league_report():
    """The example league's report, with recon dates counted back from today
    as its stand-in game writes them."""
    bbses = [  # number, name, days since the last recon (None: none), version
        (1, "The Crystal Cavern", 0, "1.21"),
        (2, "Night Owl BBS", 20, "1.21"),
        (3, "No Recons Recieved", None, ""),
        (4, "Lighthouse Point", 2, "1.19"),
        (5, "Copper Kettle", 5, "1.21"),
        (6, "Harbor Lights BBS", 31, "1.21"),
        (7, "Pointy Hat", 3, "1.20b"),
        (8, "Lost Signal", 16, "1.21"),
    ]
    lines = ["Num BBS Name                            Last Recon                 Version"]
    for number, name, days, version in bbses:
        date = "" if days is None else harness.ago(days)
        lines.append(harness.report_line(number, name, date, version, filled=True))
    return harness.crlf(*lines).encode("latin-1")


def past_hold():
    """A hold file whose moment has passed ten days ago."""
    moment = datetime.datetime.now() - datetime.timedelta(days=10)
    return (" %.6f" % harness.serial(moment)).encode()


def read_lines(data):
    """The lines of a text file as the program reads them: a line ends at CR,
    at LF or at CR LF, NULs are dropped, a Ctrl-Z ends the file, and a UTF-8
    byte-order mark at its start is skipped."""
    end = data.find(b"\x1a")
    data = data if end < 0 else data[:end]
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    lines, at = [], 0
    while at < len(data):
        line = bytearray()
        while at < len(data):
            c = data[at]
            at += 1
            if c == 0x0D:
                if at < len(data) and data[at] == 0x0A:
                    at += 1
                break
            if c == 0x0A:
                break
            if c != 0:
                line.append(c)
        lines.append(bytes(line))
    return lines


def mail_directory_is_safe(bbs_cfg):
    """Line 5 of bbs.cfg is where messages are written: a case may only point
    it inside its own game directory (or at nothing that exists)."""
    lines = read_lines(bbs_cfg)
    if len(lines) < 5:
        return True  # the run stops before it writes anything
    directory = lines[4]
    parts = directory.split(b"/")
    return directory != b"" and not directory.startswith(b"/") and b".." not in parts \
        and directory.strip(b"/") != b""


def mutate(data, rng):
    """One mutation of a file's bytes."""
    kind = rng.randrange(8)
    if kind == 0 and data:  # a byte flipped: one bit or a new value
        at = rng.randrange(len(data))
        new = data[at] ^ (1 << rng.randrange(8)) if rng.random() < 0.5 else rng.randrange(256)
        return data[:at] + bytes([new]) + data[at + 1:]
    if kind == 1:  # a control byte or separator put in
        at = rng.randrange(len(data) + 1)
        return data[:at] + rng.choice(INSERTS) + data[at:]
    if kind == 2:  # cut off
        return data[:rng.randrange(len(data) + 1)]
    lines = data.split(b"\r\n")
    if kind == 3:  # a line repeated
        at = rng.randrange(len(lines))
        lines.insert(at, lines[at])
    elif kind == 4 and len(lines) > 1:  # a line dropped
        del lines[rng.randrange(len(lines))]
    elif kind == 5:  # a number made huge (or a date impossible)
        numbers = list(re.finditer(rb"[0-9]+(/[0-9]+/[0-9]+)?", data))
        if numbers:
            m = rng.choice(numbers)
            return data[:m.start()] + rng.choice(HUGE) + data[m.end():]
        return data + rng.choice(HUGE)
    elif kind == 6:  # a long line of one byte
        at = rng.randrange(len(lines) + 1)
        lines.insert(at, bytes([rng.randrange(256)]) * rng.choice([40, 80, 300, 5000]))
    else:  # two lines swapped
        a, b = rng.randrange(len(lines)), rng.randrange(len(lines))
        lines[a], lines[b] = lines[b], lines[a]
    return b"\r\n".join(lines)


def make_case(tmp, seed):
    """The game directory of one case and the names of the files mutated."""
    rng = random.Random(seed)
    path = harness.game_dir(tmp, example=True)
    with open(os.path.join(path, "mok"), "w") as f:
        f.write(NOOP_GAME)
    os.chmod(os.path.join(path, "mok"), 0o755)
    files = {}
    for name in MUTABLE:
        if os.path.exists(os.path.join(path, name)):
            with open(os.path.join(path, name), "rb") as f:
                files[name] = f.read()
    files["bbsinfo.lst"] = league_report()
    if rng.random() < 0.2:
        files["TOVAN.rst"] = past_hold()
    chosen = rng.sample(sorted(files), rng.randint(1, 3))
    for name in chosen:
        original = files[name]
        for _ in range(20):  # a few tries for a bbs.cfg that stays inside
            data = original
            for _ in range(rng.randint(1, 4)):
                data = mutate(data, rng)
            if name != "bbs.cfg" or mail_directory_is_safe(data):
                break
        else:
            data = original
        files[name] = data
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)
    return path, chosen


def message_fault(data):
    """What is wrong with a stored message, or None: the 190-byte header with
    NUL-ended names and subject and a 20-byte date field ending in NUL, then
    the control lines (each SOH ... CR), INTL first and FLAGS last."""
    try:
        harness.parse_stored_message(data)
    except ValueError as error:
        return str(error)
    if data[163] != 0:
        return "date field not ended by NUL: %r" % data[144:164]
    at, kludges = 190, []
    while at < len(data) and data[at] == 1:
        end = data.find(b"\r", at)
        if end < 0:
            return "control line without CR at %d" % at
        kludges.append(data[at + 1:end].split(b" ")[0])
        at = end + 1
    if not kludges or kludges[0] != b"INTL" or kludges[-1] != b"FLAGS":
        return "control lines %r" % kludges
    if b"FLAGS" in kludges[:-1] or any(k not in (b"INTL", b"TOPT", b"FLAGS") for k in kludges):
        return "control lines %r" % kludges
    return None


def output_fault(output):
    """A terminal control in the plain output, or None. The output is UTF-8
    glyphs and line ends only."""
    try:
        text = output.decode("utf-8")
    except UnicodeDecodeError as error:
        return "output is not UTF-8: %s" % error
    for c in text:
        code = ord(c)
        if (code < 0x20 and c not in "\r\n") or 0x7F <= code <= 0x9F:
            return "control character %r in the output" % c
    return None


def check_case(tmp, seed):
    """Runs one case; returns what went wrong (None when nothing did), the
    exit code and the number of messages written."""
    path, chosen = make_case(tmp, seed)
    label = "seed %d (mutated %s)" % (seed, ", ".join(chosen))
    try:
        p = subprocess.run([harness.tovan()], cwd=path, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
    except subprocess.TimeoutExpired:
        return "%s: no end within 30 s" % label, None, 0
    tail = p.stdout[-600:].decode("latin-1")
    if p.returncode == 255:
        report = harness.failure_of(p.stdout)
        if report is None or report[1] not in ("TOVAN   ", "FIDO    "):
            return "%s: exit 255 without the failure report:\n%s" % (label, tail), 255, 0
    elif p.returncode == 1:
        if NOT_COORDINATOR not in p.stdout and not any(r in p.stdout for r in REPORT_REFUSALS):
            return "%s: exit 1 without the refusal:\n%s" % (label, tail), 1, 0
    elif p.returncode != 0:
        return "%s: exit %d:\n%s" % (label, p.returncode, tail), p.returncode, 0
    fault = output_fault(p.stdout)
    if fault:
        return "%s: %s" % (label, fault), p.returncode, 0
    messages = 0
    for top, _, names in os.walk(tmp):
        for name in names:
            full = os.path.join(top, name)
            if name.startswith(".tovan-") or name.endswith(".tmp"):
                return "%s: temporary file left: %s" % (label, full), p.returncode, messages
            if name.lower().endswith(".msg"):
                messages += 1
                if p.returncode == 1:
                    return "%s: a refused run wrote %s" % (label, full), 1, messages
                with open(full, "rb") as f:
                    fault = message_fault(f.read())
                if fault:
                    return ("%s: %s: %s" % (label, os.path.relpath(full, tmp), fault),
                            p.returncode, messages)
    return None, p.returncode, messages


class MutatedLeagueTest(unittest.TestCase):

    def test_every_run_ends_as_the_rules_say(self):
        faults, codes, messages = [], {}, 0
        for seed in range(FIRST_SEED, FIRST_SEED + CASES):
            tmp = tempfile.mkdtemp(prefix="tovan-mutated-")
            try:
                fault, code, written = check_case(tmp, seed)
            finally:
                shutil.rmtree(tmp, ignore_errors=True)
            codes[code] = codes.get(code, 0) + 1
            messages += written
            if fault:
                faults.append(fault)
                print("FAULT " + fault, flush=True)
        print("%d cases from seed %d: %d ended with exit 0, %d with a refusal, %d with the "
              "failure report; %d messages checked; %d faults"
              % (CASES, FIRST_SEED, codes.get(0, 0), codes.get(1, 0), codes.get(255, 0),
                 messages, len(faults)))
        self.assertEqual([], faults, "\n".join(faults[:10]))


if __name__ == "__main__":
    harness.main()
