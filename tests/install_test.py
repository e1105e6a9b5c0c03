# SPDX-License-Identifier: GPL-2.0-or-later
"""Installing tovan as a sysop would: `cmake --install` into a scratch
prefix and with DESTDIR gives exactly the program, the manual page, the
documents and the example league; the manual page renders without a
warning; the Debian package made by CPack has its fields and files, passes
lintian, is hardened as hardening-check sees it, installs with dpkg into a
scratch root, runs there and removes cleanly; two builds of one commit in
two folders give the same package byte for byte.
"""
import gzip
import os
import re
import shutil
import subprocess
import sys

import harness

BUILD = harness.build_dir()
SOURCE_MAN_PAGE = os.path.join(harness.ROOT, "doc", "tovan.1")


def expected_files():
    """Every file and directory an install puts under its prefix."""
    league = "share/doc/tovan/examples/league"
    paths = {"bin", "bin/tovan", "share", "share/man", "share/man/man1",
             "share/man/man1/tovan.1.gz", "share/doc", "share/doc/tovan", "share/lintian",
             "share/lintian/overrides", "share/lintian/overrides/tovan",
             "share/doc/tovan/examples", league}
    paths |= {"share/doc/tovan/" + name for name in (
        "README.md", "stored_message.md", "changelog.gz", "changelog.Debian.gz", "copyright")}
    for top, dirs, files in os.walk(harness.EXAMPLE):
        relative = os.path.relpath(top, harness.EXAMPLE)
        for name in dirs + [f for f in files if f != ".gitkeep"]:
            paths.add(os.path.normpath(os.path.join(league, relative, name)))
    return paths


def tree(prefix):
    found = set()
    for top, dirs, files in os.walk(prefix):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(top, name), prefix))
    return found


def run(command, **options):
    p = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)
    if p.returncode != 0:
        raise AssertionError("%s ended with %d:\n%s%s" % (
            " ".join(command), p.returncode, p.stdout.decode(errors="replace"),
            p.stderr.decode(errors="replace")))
    return p


def run_example_league(test, binary, prefix):
    """The binary on a copy of the example league installed under prefix
    (the source's where a dpkg setting kept the documentation out): its
    five reminders."""
    league = os.path.join(prefix, "share", "doc", "tovan", "examples", "league")
    if not os.path.isdir(league):
        print("NOTE: no installed example league at %s; using the source's" % league,
              flush=True)
        league = harness.EXAMPLE
    game = os.path.join(test.tmp, "example")
    shutil.copytree(league, game)
    os.makedirs(os.path.join(game, "netmail"), exist_ok=True)
    p = subprocess.run([binary], cwd=game, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=60)
    test.assertEqual(0, p.returncode, p.stdout.decode(errors="replace"))
    messages = [n for n in os.listdir(os.path.join(game, "netmail")) if n.endswith(".msg")]
    test.assertEqual(5, len(messages), messages)
    with open(os.path.join(game, "TOVAN.LOG"), "rb") as f:
        test.assertEqual(5, f.read().count(b"Message sent to"))


class Install(harness.TempDirTest):
    def check_installed(self, prefix):
        self.assertEqual(sorted(expected_files()), sorted(tree(prefix)))
        self.assertTrue(os.access(os.path.join(prefix, "bin", "tovan"), os.X_OK))
        league = os.path.join(prefix, "share", "doc", "tovan", "examples", "league")
        self.assertTrue(os.access(os.path.join(league, "mok"), os.X_OK))
        with gzip.open(os.path.join(prefix, "share", "man", "man1", "tovan.1.gz")) as f, \
                open(SOURCE_MAN_PAGE, "rb") as g:
            self.assertEqual(g.read(), f.read())
        # The README's link to the stored-message layout holds where both are.
        docs = os.path.join(prefix, "share", "doc", "tovan")
        with open(os.path.join(docs, "README.md"), encoding="utf-8") as f:
            for target in re.findall(r"\]\(([^)#:]+)\)", f.read()):
                self.assertTrue(os.path.exists(os.path.join(docs, target)), target)

    def test_prefix(self):
        prefix = os.path.join(self.tmp, "prefix")
        run(["cmake", "--install", BUILD, "--prefix", prefix])
        self.check_installed(prefix)
        run_example_league(self, os.path.join(prefix, "bin", "tovan"), prefix)

    def test_destdir(self):
        root = os.path.join(self.tmp, "root")
        run(["cmake", "--install", BUILD, "--prefix", "/usr/local"],
            env=dict(os.environ, DESTDIR=root))
        self.assertEqual(["usr"], os.listdir(root))
        self.check_installed(os.path.join(root, "usr", "local"))


class ManPage(harness.TempDirTest):
    """The page as it is installed renders without a single warning, with
    each renderer a sysop may have."""

    def installed_page(self):
        prefix = os.path.join(self.tmp, "prefix")
        run(["cmake", "--install", BUILD, "--prefix", prefix])
        return os.path.join(prefix, "share", "man", "man1", "tovan.1.gz")

    def render(self, tool, command):
        if shutil.which(tool) is None:
            harness.skip_with_reason(self, tool + " is not installed")
        p = run(command, env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual("", p.stderr.decode(errors="replace"))
        return p.stdout.decode(errors="replace")

    def test_man(self):
        text = self.render("man", ["man", "--warnings", "-l", self.installed_page()])
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "EXIT STATUS",
                        "ENVIRONMENT", "EXAMPLES", "SEE ALSO"):
            self.assertIn("\n" + section + "\n", text)

    def test_mandoc_lint(self):
        self.assertEqual("", self.render("mandoc", ["mandoc", "-T", "lint", "-W", "warning",
                                                    SOURCE_MAN_PAGE]))

    def test_groff(self):
        self.assertEqual("", self.render("groff", ["groff", "-man", "-ww", "-z",
                                                   SOURCE_MAN_PAGE]))


def scratch_dpkg_root(root, packages):
    """A dpkg database under root that knows the given packages as
    installed (copied from this machine's), so that dependencies are
    checked without touching the machine's own."""
    admin = os.path.join(root, "var", "lib", "dpkg")
    for sub in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(admin, sub))
    with open("/var/lib/dpkg/status", encoding="utf-8") as f:
        stanzas = f.read().split("\n\n")
    kept = []
    for stanza in stanzas:
        fields = dict(line.split(": ", 1) for line in stanza.splitlines()
                      if ": " in line and not line.startswith(" "))
        if fields.get("Package") in packages:
            kept.append(stanza.strip("\n"))
            name = fields["Package"]
            if fields.get("Multi-Arch") == "same":
                name += ":" + fields["Architecture"]
            open(os.path.join(admin, "info", name + ".list"), "w").close()
    with open(os.path.join(admin, "status"), "w", encoding="utf-8") as f:
        f.write("\n\n".join(kept) + "\n")
    open(os.path.join(admin, "available"), "w").close()


def static_cxx_runtime():
    """Whether the build links the C++ run-time library into the program
    (TOVAN_STATIC_CXX_RUNTIME in its CMake cache, on unless turned off)."""
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("TOVAN_STATIC_CXX_RUNTIME:"):
                return line.split("=", 1)[1].strip().upper() in ("ON", "1", "TRUE", "YES")
    return True


class DebianPackage(harness.TempDirTest):
    def setUp(self):
        super().setUp()
        for tool in ("cpack", "dpkg", "dpkg-deb", "dpkg-shlibdeps"):
            if shutil.which(tool) is None:
                harness.skip_with_reason(self, tool + " is not installed")

    def test_build_install_run_remove(self):
        deb = harness.cpack_package(self, BUILD, "DEB", os.path.join(self.tmp, "package"))
        arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
        self.assertEqual("tovan_%s-1_%s.deb" % (harness.version_number(), arch),
                         os.path.basename(deb))

        def field(name):
            return run(["dpkg-deb", "-f", deb, name]).stdout.decode().strip()
        self.assertEqual("tovan", field("Package"))
        self.assertEqual(harness.version_number() + "-1", field("Version"))
        self.assertEqual(arch, field("Architecture"))
        self.assertRegex(field("Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>]+\.[^<>]+>$")
        self.assertIn("netmail", field("Description").splitlines()[0])
        depends = [d.strip().split()[0] for d in field("Depends").split(",")]
        self.assertIn("libc6", depends)
        # The C++ run-time library is the program's own unless the build
        # leaves it shared.
        if static_cxx_runtime():
            self.assertNotIn("libstdc++6", depends)
            self.assertNotIn("libgcc-s1", depends)
        else:
            self.assertIn("libstdc++6", depends)
        listing = run(["dpkg-deb", "-c", deb]).stdout.decode().splitlines()
        contents = {os.path.normpath(line.split()[-1]) for line in listing}
        self.assertEqual(sorted({"usr"} | {"usr/" + p for p in expected_files()}),
                         sorted(c for c in contents if c != "."))

        root = os.path.join(self.tmp, "root")
        scratch_dpkg_root(root, set(depends))
        dpkg = ["dpkg", "--root=" + root, "--force-not-root", "--force-script-chrootless"]
        run(dpkg + ["-i", deb])
        binary = os.path.join(root, "usr", "bin", "tovan")
        self.assertTrue(os.access(binary, os.X_OK))

        run_example_league(self, binary, os.path.join(root, "usr"))
        empty = os.path.join(self.tmp, "empty")
        os.makedirs(empty)
        p = subprocess.run([binary, "--version"], cwd=empty, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        shown = p.stdout.decode(errors="replace")
        self.assertEqual(0, p.returncode, shown + p.stderr.decode(errors="replace"))
        self.assertRegex(shown.strip(), r"(?i)^tovan\b.*1\.6\b")
        self.assertLessEqual(len(shown.strip().splitlines()), 2, shown)
        self.assertEqual([], os.listdir(empty))

        run(dpkg + ["-r", "tovan"])
        self.assertFalse(os.path.exists(os.path.join(root, "usr")),
                         sorted(tree(os.path.join(root, "usr")))
                         if os.path.exists(os.path.join(root, "usr")) else None)
        status = subprocess.run(["dpkg", "--root=" + root, "-s", "tovan"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertNotIn(b"Status: install ok installed", status.stdout)

    def test_lintian_and_hardening(self):
        for tool in ("lintian", "hardening-check", "readelf"):
            if shutil.which(tool) is None:
                harness.skip_with_reason(self, tool + " is not installed (apt-get install "
                                         "lintian devscripts binutils)")
        deb = harness.cpack_package(self, BUILD, "DEB", os.path.join(self.tmp, "package"))
        # No error, no warning; and none of the notes about hardening or the
        # sections a Debian program is stripped of.
        p = subprocess.run(["lintian", "--fail-on", "error,warning", "--info", deb],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        report = p.stdout.decode(errors="replace")
        self.assertEqual(0, p.returncode, report)
        self.assertNotRegex(report, r"hardening-|unneeded-section|timestamped-gzip", report)

        unpacked = os.path.join(self.tmp, "unpacked")
        run(["dpkg-deb", "-x", deb, unpacked])
        binary = os.path.join(unpacked, "usr", "bin", "tovan")
        # Every check says yes. Control-flow protection needs the C library's
        # start files built for it, which Debian 12's are not (its own
        # programs say "no" there too); the stack-clash check finds probes
        # only in frames larger than a page and says "unknown" without one.
        p = run(["hardening-check", "--nocfprotection", binary])
        checks = dict(line.strip().split(": ", 1) for line in p.stdout.decode().splitlines()[1:])
        for check in ("Position Independent Executable", "Stack protected",
                      "Fortify Source functions", "Read-only relocations", "Immediate binding"):
            self.assertTrue(checks.get(check, "").startswith("yes"), (check, checks))
        program = run(["readelf", "-lW", binary]).stdout.decode()
        stack = re.search(r"^ *GNU_STACK .* (RWE|RW) +0x\w+$", program, re.M)
        self.assertEqual("RW", stack and stack.group(1), program)  # not executable
        self.assertNotIn(".comment", run(["readelf", "-SW", binary]).stdout.decode())


class ReproducibleBuild(harness.TempDirTest):
    """Builds of the commit, each packaged on its own: clones in two folders
    of different depth give the same package, byte for byte; a `git
    archive` export made, built and packed under umask 002 (its directories
    0775, its files 0664), as a packager may build it, gives the same files
    with the same modes, which lintian takes, with no override left unused.
    (Only the ar header of its debian-binary member keeps the packer's
    umask: cpack writes that file as the umask lets it.)"""

    def contents(self, deb):
        listing = run(["dpkg-deb", "-c", deb]).stdout
        control = run(["dpkg-deb", "-I", deb]).stdout
        data = run(["sh", "-c", 'dpkg-deb --fsys-tarfile "$1" | tar -xO', "sh", deb]).stdout
        return listing, control, data

    def test_a_clone_and_an_export_give_the_same_package(self):
        for tool in ("git", "cpack", "dpkg-shlibdeps", "lintian"):
            if shutil.which(tool) is None:
                harness.skip_with_reason(self, tool + " is not installed")
        head = subprocess.run(["git", "-C", harness.ROOT, "rev-parse", "HEAD"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if head.returncode != 0:
            harness.skip_with_reason(self, "the sources are not a git checkout")
        commit = head.stdout.decode().strip()
        moment = run(["git", "-C", harness.ROOT, "log", "-1", "--format=%ct", commit])
        packages = []
        for folder, export in (("a", False), (os.path.join("somewhat", "deeper", "b"), False),
                               (os.path.join("exported", "c"), True)):
            source = os.path.join(self.tmp, folder)
            env = dict(os.environ)
            env.pop("SOURCE_DATE_EPOCH", None)
            saved = os.umask(0o002 if export else 0o022)
            try:
                if export:
                    # No .git to read the moment from: the packager gives it.
                    env["SOURCE_DATE_EPOCH"] = moment.stdout.decode().strip()
                    os.makedirs(source)
                    archive = subprocess.Popen(["git", "-C", harness.ROOT, "archive", commit],
                                               stdout=subprocess.PIPE)
                    run(["tar", "-x", "-C", source], stdin=archive.stdout)
                    self.assertEqual(0, archive.wait())
                else:
                    run(["git", "clone", "--quiet", "--no-checkout", harness.ROOT, source])
                    run(["git", "-C", source, "checkout", "--quiet", commit])
                build = os.path.join(source, "build-deb")
                run(["cmake", "-S", source, "-B", build, "-G", "Ninja",
                     "-DCMAKE_BUILD_TYPE=Release", "-DTOVAN_TESTS=OFF"], env=env)
                run(["cmake", "--build", build, "-j", "4"], env=env)
                deb = harness.cpack_package(self, build, "DEB",
                                            os.path.join(self.tmp, "package-" + str(len(packages))))
            finally:
                os.umask(saved)
            with open(deb, "rb") as f:
                packages.append(f.read())
        p = subprocess.run(["lintian", "--fail-on", "error,warning", "--pedantic", "--info", deb],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        report = p.stdout.decode(errors="replace")
        self.assertEqual(0, p.returncode, report)
        self.assertNotRegex(report, r"non-standard-|unused-override|empty-directory", report)
        self.assertTrue(packages[0] == packages[1],
                        "the two packages differ (compare them with diffoscope)")
        first = os.path.join(self.tmp, "first.deb")
        with open(first, "wb") as f:
            f.write(packages[0])
        self.assertEqual(self.contents(first), self.contents(deb),
                         "the export's package has other files or modes")


if __name__ == "__main__":
    harness.skip_unless(os.path.exists(os.path.join(BUILD, "cmake_install.cmake")),
                        "no configured build at " + BUILD)
    harness.main()
