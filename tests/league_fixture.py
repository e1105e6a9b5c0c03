# SPDX-License-Identifier: GPL-2.0-or-later
"""A helper for the audit's end-to-end tests, not a test: small leagues, the
messages the audit is expected to write, and a reader for stored messages.

A league here is a game directory with MOK.EXE and a `mok` that does nothing,
so the report bbsinfo.lst is the one the test wrote; dates are counted back
from today as the game counts them.
"""
import datetime
import os
import re
import struct

import harness
from harness import crlf

OWN = "1:234/5"
SPACE = " \r\n"
SIGNATURE = (SPACE + "AUTO MESSAGE WRITTEN BY TOVAN Version v" + harness.version_number() + SPACE
             + SPACE)
NORMAL, HELD = 385, 897
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()


def report(*lines):
    return crlf("Num BBS Name                            Last Recon                 Version",
                *lines)


TEMPLATES = crlf(
    "14", "Old recon", "No recon", "Wrong version",
    ":OLDRECON:", "Your recon is old.", "::",
    ":NORECON:", "No recon yet.", "::",
    ":VERSION:", "Please update.", "::")


def league(tmp, bbs_lines, nodes=None, extra=None, coordinator="Coord"):
    """A game directory: bbs.cfg (this system OWN, netmail in "netmail", league
    7), a node list starting with this system, the report and TOVAN.CFG;
    `extra` adds or (with None) removes files."""
    files = {
        "coord.key": "",
        "MOK.EXE": "",
        "mok": harness.REWRITING_GAME,
        "bbs.cfg": crlf(coordinator, "Home", OWN, "x", "netmail", "7"),
        "MOnodes.dat": crlf("1", "Home", OWN, *(nodes or [])),
        "bbsinfo.lst": report(*bbs_lines),
        "TOVAN.CFG": TEMPLATES,
        "netmail/.keep": "",
    }
    files.update(extra or {})
    path = harness.game_dir(tmp, files)
    os.chmod(os.path.join(path, "mok"), 0o755)
    return path


def section_text(cfg_lines, marker):
    """The message text of one section of a TOVAN.CFG without runs of empty
    lines: its lines trimmed, each ended by CR LF, empty ones a blank, then
    the three space lines."""
    start = [l.strip(" ") for l in cfg_lines].index(marker) + 1
    end = start + [l.strip(" ") for l in cfg_lines[start:]].index("::")
    return "".join((l.strip(" ") or " ") + "\r\n" for l in cfg_lines[start:end]) + SPACE * 3


def with_codes(text, codes):
    """The text with each @CODE@ that `codes` names replaced by its value."""
    return re.sub(r"@([A-Z]+)@", lambda m: codes.get(m.group(1), m.group(0)), text)


def message_files(game):
    d = os.path.join(game, "netmail")
    return sorted((n for n in os.listdir(d) if n.lower().endswith(".msg")),
                  key=lambda n: int(n.split(".")[0]) if n.split(".")[0].isdigit() else -1)


def read_message(game, name):
    """A stored message as a dict: the header's fields, the rest of the file."""
    with open(os.path.join(game, "netmail", name), "rb") as f:
        data = f.read()
    words = struct.unpack_from("<13h", data, 164)
    return {
        "from": data[0:36], "to": data[36:72], "subject": data[72:144],
        "date_time": data[144:164], "words": words, "body": data[190:],
        "raw_header": data[:190],
    }


def expected_header(from_name, to_name, subject, dest_net, dest_node, attribute, date_time):
    """The 190 header bytes as the writer lays them out, from this system."""
    def field(text, width):
        b = text.strip(" ").encode("latin-1")
        return b + b"\0" * (width - len(b))
    return (field(from_name, 36) + field(to_name, 36) + field(subject, 72) + date_time +
            struct.pack("<13h", 0, dest_node, 5, 0, 234, dest_net, 0, 0, 0, 0, 0, attribute, 0))


def kludges(dest, point=0):
    """INTL (and TOPT) and FLAGS, to `dest` (zone:net/node) from OWN."""
    text = "\x01INTL %s %s\r" % (dest, OWN)
    if point:
        text += "\x01TOPT %d\r" % point
    return text + "\x01FLAGS \r"


def moment_of_header(date_time):
    """The datetime a header's dd Mon yy  HH:MM:SS field names."""
    m = re.fullmatch(rb"(\d\d) ([A-Z][a-z][a-z]) (\d\d)  (\d\d):(\d\d):(\d\d)\0", date_time)
    assert m, date_time
    day, month, year, hh, mm, ss = m.groups()
    return datetime.datetime(2000 + int(year) if int(year) < 79 else 1900 + int(year),
                             MONTHS.index(month.decode()) + 1, int(day), int(hh), int(mm),
                             int(ss))
