"""The Windows zip as a sysop gets it: made by CPack from the Windows build,
tovan-<version>-win64.zip holds one folder with a stripped tovan.exe, the
README and the manual as CR LF text and the example league; unpacked into a
fresh Wine prefix (nothing of the build's), tovan.exe run in the example
folder sends the same five reminders, with the same verdicts on the screen,
as the Linux build does on the example league (./run-example).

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
                                                          "example/")} |
                             {FOLDER + "/example/" + n for n in league}, names)
            for text in ("README.txt", "MANUAL.txt"):
                data = z.read(FOLDER + "/" + text)
                self.assertGreater(data.count(b"\r\n"), 100, text)
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), text)
            self.assertIn(b"SYNOPSIS\r\n", z.read(FOLDER + "/MANUAL.txt"))
            self.assertNotIn(b"\b", z.read(FOLDER + "/MANUAL.txt"))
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
        win = self.wine(prefix, "C:\\" + FOLDER + "\\tovan.exe", cwd=example)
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
