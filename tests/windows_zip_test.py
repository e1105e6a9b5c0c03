# SPDX-License-Identifier: GPL-2.0-or-later
"""The Windows zip as a sysop gets it: made by CPack from the Windows build,
tovan-<version>-win64.zip holds one folder with a stripped tovan.exe, the
README and the manual as CR LF text and the example league; unpacked into a
fresh Wine prefix (nothing of the build's), the example run as README.txt
says sends the same five reminders, with the same verdicts on the screen,
as the Linux build does on the example league (./run-example). README.txt
and MANUAL.txt are written for Windows: every file they name is in the zip
or one the sysop's league has, and no Linux command is in them.

TOVAN_BUILD_DIR is the Windows build, TOVAN_WINE64 and TOVAN_WINESERVER
its Wine, TOVAN_LINUX_BINARY the Linux build's tovan."""
import os
import re
import shutil
import subprocess
import zipfile

import harness
from harness import log_without_moments, messages_without_moments

BUILD = harness.build_dir()
LINUX = os.environ.get("TOVAN_LINUX_BINARY") or ""
WINE64 = os.environ.get("TOVAN_WINE64") or ""
WINESERVER = os.environ.get("TOVAN_WINESERVER") or ""
OBJDUMP = "x86_64-w64-mingw32-objdump"
FOLDER = "tovan-%s-win64" % harness.version_number()

# Names the texts may give that are not in the zip: the league's files, made
# by the game or written by the sysop (the template N.msg too), the
# wrappers for the other games, the file a scheduled run appends to, the
# emulator and the command interpreter of the examples, the zip itself.
LEAGUE_FILES = {
    "bbs.cfg", "monodes.dat", "zinodes.dat", "qznodes.dat", "bbsinfo.lst", "coord.key",
    "tovan.cfg", "email.dat", "hold.dat", "tovan.rst", "tovan.log", "tovan.lck",
    "mok.exe", "zin.exe", "qz.exe", "zin.bat", "qz.bat", "n.msg", "1.msg", "*.msg",
    "tovan-event.log", "tovan-*.tmp", "dosbox-x.exe", "cmd.exe",
    FOLDER.lower() + ".zip",
}
FILE_NAME = re.compile(r"[\w*-][\w*.-]*\.(?:exe|bat|cmd|js|txt|md|cfg|dat|lst|key|log|rst|lck|msg|tmp|"
                       r"prefs|zip|sh|py)\b", re.IGNORECASE)
LINUX_ONLY = ["./run-example", "./run-tests", "./make-windows-zip", "apt-get", "/bin/sh",
              "crontab", "sudo ", "dpkg", "/home/", "/usr/", "examples/", "doc/", "<!--"]


def named_files(text):
    """The file names a text gives, each as the last part of its path."""
    return {re.split(r"[\\/]", name)[-1] for name in FILE_NAME.findall(text)}


def example_commands(readme):
    """The indented lines under README.txt's "Trying the example"."""
    section = readme.split("### Trying the example", 1)[1]
    block = re.search(r"\r\n\r\n((?:    \S[^\r]*\r\n)+)", section).group(1)
    return [line.strip() for line in block.splitlines()]


class WindowsZip(harness.TempDirTest):

    def wine(self, prefix, *command, cwd=None):
        env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        return subprocess.run([WINE64, *command], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)

    def test_the_example_runs_from_the_unpacked_zip(self):
        package = harness.cpack_package(self, BUILD, "ZIP", os.path.join(self.tmp, "zip"))
        self.assertEqual(FOLDER + ".zip", os.path.basename(package))
        with zipfile.ZipFile(package) as z:
            names = set(z.namelist())
            league = {"Email.dat", "HOLD.dat", "MOK.EXE", "MOnodes.dat", "TOVAN.CFG", "bbs.cfg",
                      "coord.key", "mok.bat", "standin.js", "netmail/"}
            self.assertEqual({FOLDER + "/" + n for n in ("tovan.exe", "README.txt", "MANUAL.txt",
                                                          "COPYING.txt", "example/")} |
                             {FOLDER + "/example/" + n for n in league}, names)
            for text in ("README.txt", "MANUAL.txt", "COPYING.txt"):
                data = z.read(FOLDER + "/" + text)
                self.assertGreater(data.count(b"\r\n"), 100, text)
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), text)
            self.assertIn(b"SYNOPSIS\r\n", z.read(FOLDER + "/MANUAL.txt"))
            # A plain-text reader cannot follow a link to a section: the
            # README's name their sections instead.
            readme = z.read(FOLDER + "/README.txt")
            self.assertNotIn(b"](#", readme)
            self.assertIn(b'see "Power cuts"', readme)
            # The license as the tree has it, in Windows line ends.
            with open(os.path.join(harness.ROOT, "COPYING"), "rb") as f:
                self.assertEqual(f.read().replace(b"\n", b"\r\n"),
                                 z.read(FOLDER + "/COPYING.txt"))
            self.assertNotIn(b"\b", z.read(FOLDER + "/MANUAL.txt"))
            in_zip = {n.rstrip("/").split("/")[-1].lower() for n in names}
            texts = {t: z.read(FOLDER + "/" + t).decode("utf-8") for t in ("README.txt",
                                                                          "MANUAL.txt")}
            for text_name, text in texts.items():
                for name in sorted(named_files(text)):
                    # A message, or a draft a run leaves in the netmail directory.
                    if not re.fullmatch(r"\d+\.msg|tovan-[\w-]+\.tmp", name, re.IGNORECASE):
                        self.assertIn(name.lower(), in_zip | LEAGUE_FILES,
                                      "%s names %s" % (text_name, name))
                # Links go to the text's own sections only.
                self.assertEqual([], re.findall(r"\]\((?!#)[^)]*\)", text), text_name)
                for command in LINUX_ONLY:
                    self.assertNotIn(command, text, text_name)
            for windows_words in ("%COMSPEC%", "mok.bat", "Task Scheduler", "C:\\BBS\\MOK"):
                self.assertIn(windows_words, texts["MANUAL.txt"])
                self.assertIn(windows_words, texts["README.txt"])
            commands = example_commands(texts["README.txt"])
            prefix = os.path.join(self.tmp, "wineprefix")
            z.extractall(os.path.join(prefix, "drive_c"))
        exe = os.path.join(prefix, "drive_c", FOLDER, "tovan.exe")
        if shutil.which(OBJDUMP):
            sections = subprocess.run([OBJDUMP, "-h", exe], stdout=subprocess.PIPE,
                                      check=True).stdout.decode()
            self.assertNotIn(".debug", sections)  # stripped
            self.assertNotRegex(sections, r"\s\.(symtab|stab)")

        # A fresh prefix, with its own server, stopped however the test ends.
        self.addCleanup(subprocess.run, [WINESERVER, "-k"], env=dict(os.environ, WINEPREFIX=prefix),
                        stderr=subprocess.DEVNULL)
        self.wine(prefix, "wineboot", "-i")
        example = os.path.join(prefix, "drive_c", FOLDER, "example")
        # As README.txt says: a console in the folder that holds the zip's.
        self.assertEqual(["cd " + FOLDER + "\\example", "..\\tovan"], commands)
        win = self.wine(prefix, "cmd", "/c", " && ".join(commands),
                        cwd=os.path.join(prefix, "drive_c"))
        self.assertEqual(0, win.returncode, win.stdout.decode(errors="replace"))

        linux = os.path.join(self.tmp, "linux")
        shutil.copytree(harness.EXAMPLE, linux)
        os.makedirs(os.path.join(linux, "netmail"), exist_ok=True)
        lin = subprocess.run([LINUX], cwd=linux, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(0, lin.returncode, lin.stdout)
        self.assertIn(b", C:\\" + FOLDER.encode() + b"\\example", win.stdout.splitlines()[0])
        self.assertEqual(harness.without_run_line(lin.stdout).splitlines(),
                         harness.without_run_line(win.stdout).splitlines())
        self.assertEqual(5, len(messages_without_moments(example)))
        self.assertEqual(messages_without_moments(linux), messages_without_moments(example))
        self.assertEqual(log_without_moments(linux), log_without_moments(example))
        with open(os.path.join(example, "bbsinfo.lst"), "rb") as f, \
                open(os.path.join(linux, "bbsinfo.lst"), "rb") as g:
            self.assertEqual(g.read(), f.read())  # the stand-ins write the same report


if __name__ == "__main__":
    harness.skip_unless(os.path.exists(WINE64) and os.path.exists(WINESERVER),
                        "no Wine (TOVAN_WINE64, TOVAN_WINESERVER)")
    harness.skip_unless(os.path.exists(LINUX), "no Linux build to compare with (TOVAN_LINUX_BINARY)")
    harness.skip_unless(shutil.which("cpack"), "no cpack")
    harness.main()
