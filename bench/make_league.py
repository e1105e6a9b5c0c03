#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes a bench league: a game directory whose BBSes all fail the audit but one.

    make_league.py DIRECTORY --bbs 500 --messages 10000
    make_league.py DIRECTORY --all-pass      # every BBS passes: nothing to send

The league has the game's files as the game and the coordinator write them
(bbs.cfg, MOnodes.dat, bbsinfo.lst, coord.key, MOK.EXE, TOVAN.CFG, Email.dat,
HOLD.dat) and a netmail directory already holding --messages stored messages,
2.msg upwards, as a tosser leaves it. The BBSes take the three failing
verdicts in turn (old recon, wrong version, no recon), but for BBS 2, which
passes with a recent recon (a report whose every dated recon is out of date
reads as one the game did not keep up, and a run refuses it); some have an Email.dat
override and some are on the hold list, so every path of a reminder is
taken. The refresh command finds a `mok` here that leaves bbsinfo.lst as it
is, so every run audits the same report. With --all-pass every BBS has a
recent recon on the league's version instead, with the same node list,
Email.dat and HOLD.dat: a run that audits the whole league and has nothing to
send.
"""

import argparse
import datetime
import os
import stat
import struct
import sys

CRLF = "\r\n"
OWN_ADDRESS = "1:100/1"
REFERENCE_VERSION = "1.21"
MAX_AGE_DAYS = 14
# The report numbers its BBSes in a column three characters wide.
MAX_BBS = 999


def write_lines(path, lines):
    with open(path, "w", newline="") as f:
        f.write("".join(line + CRLF for line in lines))


def bbs_name(number):
    return f"Bench BBS {number:03d}"


def node_address(number):
    if number == 1:
        return OWN_ADDRESS
    if number % 9 == 4:  # some BBSes are points
        return f"2:250/{number}.{number % 7 + 1}"
    return f"1:{100 + number // 250}/{number}"


def override(number):
    """The Email.dat recipient and address of a BBS, or None."""
    if number % 10 == 5:
        return f"Sysop {number:03d}", f"3:633/{number}"
    return None


def final_address(number):
    o = override(number)
    return o[1] if o else node_address(number)


def verdict(number):
    # BBS 1 is this system's own and fixes the league's version, so it takes
    # the old-recon verdict; BBS 2 passes; then old recon, wrong version, no
    # recon in turn.
    if number == 2:
        return "pass"
    return ("norecon", "old", "version")[number % 3]


def reminders(bbs_count, all_pass=False):
    """How many reminders a run of the league writes: one per failing BBS."""
    if all_pass:
        return 0
    return sum(verdict(n) != "pass" for n in range(1, bbs_count + 1))


def report_line(number, name, last_recon, version):
    # Columns 1-3 number, 5-34 name, 40-51 last recon, 66-75 version.
    return f"{number:>3} {name:<30}{'':5}{last_recon:<12}{'':14}{version:<10}"


def write_league(directory, bbs_count, today, all_pass=False):
    old = (today - datetime.timedelta(days=40)).strftime("%m/%d/%Y")
    recent = (today - datetime.timedelta(days=1)).strftime("%m/%d/%Y")

    write_lines(os.path.join(directory, "bbs.cfg"), [
        "Bench Coordinator", bbs_name(1), OWN_ADDRESS, "Bench league node", "netmail", "42"])

    nodes = []
    for n in range(1, bbs_count + 1):
        nodes += [str(n), bbs_name(n), node_address(n)]
    write_lines(os.path.join(directory, "MOnodes.dat"), nodes)

    report = ["Num BBS Name                            Last Recon                 Version"]
    for n in range(1, bbs_count + 1):
        v = "pass" if all_pass else verdict(n)
        if v == "pass":
            report.append(report_line(n, bbs_name(n), recent, REFERENCE_VERSION))
        elif v == "norecon":
            report.append(report_line(n, "No Recons Recieved", "", ""))
        elif v == "old":
            report.append(report_line(n, bbs_name(n), old, REFERENCE_VERSION))
        else:
            report.append(report_line(n, bbs_name(n), recent, "1.19"))
    write_lines(os.path.join(directory, "bbsinfo.lst"), report)

    emails = ["; BBS name|recipient's name|netmail address"]
    for n in range(1, bbs_count + 1):
        o = override(n)
        if o:
            emails.append(f"{bbs_name(n)}|{o[0]}|{o[1]}")
    write_lines(os.path.join(directory, "Email.dat"), emails)

    holds = ["; netmail addresses whose reminders are held for pickup"]
    holds += [final_address(n) for n in range(1, bbs_count + 1) if n % 7 == 3]
    write_lines(os.path.join(directory, "HOLD.dat"), holds)

    body = ["Hello Sysop,", "",
            "This is a reminder written by the league's audit. Please check that",
            "your mailer tosses the league's packets and that the game's nightly",
            "maintenance runs.", "", "Thanks, your League Coordinator"]
    cfg = [f"{MAX_AGE_DAYS}  days: a last recon this old or older is out of date",
           "League recon is out of date", "No league recon received", "Wrong game version"]
    for marker in (":OLDRECON:", ":NORECON:", ":VERSION:"):
        cfg += [marker] + body + ["::", ""]
    write_lines(os.path.join(directory, "TOVAN.CFG"), cfg)

    open(os.path.join(directory, "coord.key"), "w").close()
    write_lines(os.path.join(directory, "MOK.EXE"), ["Stands in for the game's executable."])
    mok = os.path.join(directory, "mok")
    with open(mok, "w") as f:
        f.write("#!/bin/sh\n# The bench's game: the report stays as generated, with the\n"
                "# new modification time of a refresh.\ntouch bbsinfo.lst\n")
    os.chmod(mok, os.stat(mok).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def existing_message():
    """One small stored message as a tosser leaves an imported one."""
    def field(text, width):
        return text.encode("ascii").ljust(width, b"\0")
    header = (field("Some Sysop", 36) + field("Bench Coordinator", 36) +
              field("League traffic", 72) + field("01 Jan 24  12:00:00", 20) +
              struct.pack("<hhhhhh4hhhh", 0, 1, 7, 0, 100, 100, 0, 0, 0, 0, 0, 0x0081, 0))
    assert len(header) == 190
    return header + b"\x01INTL 1:100/1 1:100/7\r\x01FLAGS \rSee you in the league.\r"


def write_messages(netmail, count):
    data = existing_message()
    for number in range(2, count + 2):
        fd = os.open(os.path.join(netmail, f"{number}.msg"),
                     os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        os.write(fd, data)
        os.close(fd)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("directory")
    parser.add_argument("--bbs", type=int, default=500)
    parser.add_argument("--messages", type=int, default=0)
    parser.add_argument("--all-pass", action="store_true",
                        help="every BBS passes the audit: a run with nothing to send")
    args = parser.parse_args()
    if not 1 <= args.bbs <= MAX_BBS:
        sys.exit(f"--bbs must be 1 to {MAX_BBS} (the report's number column holds three digits)")
    os.makedirs(os.path.join(args.directory, "netmail"))
    write_league(args.directory, args.bbs, datetime.date.today(), args.all_pass)
    write_messages(os.path.join(args.directory, "netmail"), args.messages)


if __name__ == "__main__":
    main()
