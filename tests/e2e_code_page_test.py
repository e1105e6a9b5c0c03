# SPDX-License-Identifier: GPL-2.0-or-later
"""The league's text files as a Unix editor saves them, in UTF-8, go out in
code page 437, which every FidoNet reader assumes of a message without a
character-set line: each case of the table is one league, run for real, and
its reminders read back byte for byte. A file in code page 437 goes out as it
stands, and a character code page 437 lacks goes out as "?", its line named
after the summary."""
import os
import re

import harness
from harness import crlf, game_dir, run_plain
from league_fixture import message_files, read_message

with open(os.path.join(harness.EXAMPLE, "TOVAN.CFG"), "rb") as f:
    TEMPLATES = f.read()
with open(os.path.join(harness.EXAMPLE, "MOnodes.dat"), "rb") as f:
    NODES = f.read()
GREETING = b"Hello @SYSOP@,"
# The line of the :OLDRECON: section's greeting, counted from 1.
GREETING_LINE = TEMPLATES.split(b"\r\n").index(GREETING) + 1


def with_greeting(greeting):
    """TOVAN.CFG with the first greeting (the :OLDRECON: section's) replaced."""
    return TEMPLATES.replace(GREETING, greeting, 1)


CASES = [
    # (name, files, address, bytes the reminder to that address holds,
    #  lines named after the summary)
    ("umlaut, sharp s and acute from UTF-8",
     {"TOVAN.CFG": with_greeting("Grüße aus dem Café,".encode("utf-8"))},
     "1:234/10", b"Gr\x81\xe1e aus dem Caf\x82,\r\n", []),
    ("a dash code page 437 lacks",
     {"TOVAN.CFG": with_greeting("Café — Sysop,".encode("utf-8"))},
     "1:234/10", b"Caf\x82 ? Sysop,\r\n",
     ['TOVAN.CFG line %d: U+2014 has no code page 437 form; sent as "?"' % GREETING_LINE]),
    ("code page 437 goes out byte for byte",
     {"TOVAN.CFG": with_greeting(b"Gr\x81\xe1e aus dem Caf\x82 \xc9\xcd\xbb,")},
     "1:234/10", b"Gr\x81\xe1e aus dem Caf\x82 \xc9\xcd\xbb,\r\n", []),
    ("a byte-order mark before ASCII changes nothing",
     {"TOVAN.CFG": b"\xef\xbb\xbf" + TEMPLATES},
     "1:234/10", b"\nHello Mok SysOp,\r\n", []),
    ("Email.dat's UTF-8 name matches the node list's code page 437 one",
     {"MOnodes.dat": NODES.replace(b"Night Owl BBS", b"Caf\x82 Central"),
      "Email.dat": crlf("Café Central|Zoë Ward|1:123/80").encode("utf-8")},
     "1:123/80", b"\nHello Zo\x89 Ward,\r\n", []),
]


def reminders(game):
    """Each reminder of the netmail folder by its destination's zone:net/node
    (its INTL line): (the header's to-name, the text)."""
    found = {}
    for name in message_files(game):
        message = read_message(game, name)
        dest = re.search(rb"\x01INTL (\S+) ", message["body"]).group(1).decode()
        found[dest] = (message["to"].rstrip(b"\0"), message["body"])
    return found


class CodePageTest(harness.TempDirTest):

    def test_each_league_text_goes_out_in_code_page_437(self):
        plain = game_dir(os.path.join(self.tmp, "plain"), example=True)
        code, out = run_plain(plain)
        self.assertEqual(0, code, out)
        plain_texts = {dest: text for dest, (_, text) in reminders(plain).items()}
        for name, files, address, holds, named in CASES:
            with self.subTest(name):
                game = game_dir(os.path.join(self.tmp, str(CASES.index(
                    (name, files, address, holds, named)))), files, example=True)
                code, out = run_plain(game)
                self.assertEqual(0, code, out)
                sent = reminders(game)
                self.assertIn(address, sent, out)
                to_name, text = sent[address]
                self.assertIn(holds, text)
                lines = out.decode("utf-8").splitlines()
                self.assertEqual(named, [line for line in lines if "code page 437" in line])
                if address == "1:123/80":
                    self.assertEqual(b"Zo\x89 Ward", to_name)
                if name.startswith("a byte-order mark"):
                    self.assertEqual(plain_texts, {d: t for d, (_, t) in sent.items()})


if __name__ == "__main__":
    harness.main()
