# SPDX-License-Identifier: GPL-2.0-or-later
"""tovan --dry-run --show-text on the example league, whose texts hold codes:
under each block that would write a reminder, its subject and its text as
the real run's message holds them (the codes replaced), each line indented
by eight blanks and an empty line empty, in colour 7; and nothing is
written."""
import os
import time

import harness
from harness import run_plain
from league_fixture import message_files

INDENT = b" " * 8


def shown_texts(out):
    """(recipient line, subject, text lines) of each reminder shown, each
    line without its indent."""
    lines = harness.without_run_line(out).split(b"\n")
    texts = []
    for at, line in enumerate(lines):
        if not line.startswith(INDENT + b"Subject: "):
            continue
        body = []
        for shown in lines[at + 1:]:
            if shown == b"":
                body.append(b"")
            elif shown.startswith(INDENT):
                body.append(shown[len(INDENT):])
            else:
                break
        texts.append((lines[at - 1], line[len(INDENT + b"Subject: "):], body))
    return texts


def text_lines(body):
    """A message's text as plain output shows its lines: without blanks at
    their ends (the signature line's, a blank line's)."""
    return [line.rstrip(b" ") for line in body.split(b"\r\n")[:-1]]


class ShowTextTest(harness.TempDirTest):

    def test_the_texts_as_the_messages_hold_them(self):
        dry = harness.quiet_example(self.tmp, "dry")
        real = harness.quiet_example(self.tmp, "real")
        before = harness.snapshot(dry)
        code, out = run_plain(dry, ["--dry-run", "--show-text"])
        self.assertEqual(0, code, out)
        self.assertEqual(before, harness.snapshot(dry))
        self.assertEqual(0, run_plain(real)[0])

        messages = []
        for name in message_files(real):
            with open(os.path.join(real, "netmail", name), "rb") as f:
                m = harness.parse_stored_message(f.read())
            messages.append((m["to"], m["subject"], m["body"]))
        shown = shown_texts(out)
        self.assertEqual(5, len(shown), out)
        for (recipient, subject, text), (to, header_subject, body) in zip(shown, messages):
            self.assertTrue(recipient.startswith(b"    Message would be written to " + to),
                            recipient)
            self.assertEqual(header_subject, subject)
            self.assertEqual(text_lines(body), text)
            self.assertTrue(all(b"@" not in line for line in text))  # every code replaced
        # The first, to BBS 2, as its sysop reads it.
        self.assertEqual([
            b"", b"AUTO MESSAGE WRITTEN BY TOVAN Version v" + harness.version_number().encode(),
            b"", b"Hello Mok SysOp,", b"",
            b"No recon from Night Owl BBS (BBS 2) since %s, 20 days ago," % (
                harness.ago(20).encode()),
            b"and 14 days is the league's limit. Please check that your mailer",
            b"tosses the league's packets and that the nightly maintenance runs.", b"",
            b"Thanks, Hollis Brand, your League Coordinator", b"", b"", b""], shown[0][2])
        # Without --show-text the dry run shows no text.
        code, out = run_plain(dry, ["--dry-run"])
        self.assertEqual([], shown_texts(out))
        self.assertNotIn(b"AUTO MESSAGE", out)

    def test_in_a_terminal_the_text_is_in_colour_seven(self):
        try:
            import pyte
        except ImportError:
            harness.skip_with_reason(self, "python3-pyte is missing")
        game = harness.quiet_example(self.tmp)
        # BBS 1 and BBS 2, whose old recon is the only reminder.
        harness.keep_report_lines(game, 2)
        # The block is cleared from the list area once its pause ends: the
        # screen is read while it stands.
        texts = ("        Subject: League recon is out of date",
                 "        AUTO MESSAGE WRITTEN BY TOVAN Version v",
                 "        Thanks, Hollis Brand, your League Coordinator")
        colours = {}
        screen = harness.pc_screen()
        stream = pyte.ByteStream(screen)
        pid, fd = harness.spawn_in_terminal(game, ["--dry-run", "--show-text"])
        deadline = time.time() + 60
        status = None
        while status is None and time.time() < deadline:
            data = harness.read_terminal(fd, 0.1)
            if data:
                stream.feed(data)
                shown = harness.Screen(screen, b"")
                for text in texts:
                    found = shown.find(text)
                    if found:
                        colours[text] = shown.fg(found[0], found[1] + 8)
            else:
                done, st = os.waitpid(pid, os.WNOHANG)
                status = st if done else None
        os.close(fd)
        self.assertIsNotNone(status, "the run did not end")
        self.assertEqual(0, os.waitstatus_to_exitcode(status))
        self.assertEqual({text: 7 for text in texts}, colours)
        self.assertEqual([], message_files(game))


if __name__ == "__main__":
    harness.main()
