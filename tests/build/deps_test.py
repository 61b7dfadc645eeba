#!/usr/bin/env python3
"""Tests of scripts/deps with stand-ins for dpkg-query, dpkg-deb, apt-get and
sudo made here (nothing is installed): which packages each set asks for, that
the install says each package as apt downloads and sets it up, and that the
game data comes with our own package standing for the engine."""

import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "scripts", "deps")

# dpkg-query reports every package installed but those in MISSING; apt-get
# writes its arguments to APT_LOG and, for an install, prints apt's lines for
# each package it is given; dpkg-deb writes its arguments there too, keeps a
# copy of the control file of the package it builds in CONTROL_COPY and makes
# the package file.
STAND_INS = {
    "dpkg-query": """\
        #!/bin/sh
        for word in "$@"; do package="$word"; done
        for missing in $MISSING; do [ "$missing" = "$package" ] && exit 1; done
        printf 'install ok installed'
        """,
    "apt-get": """\
        #!/bin/sh
        echo "$*" >> "$APT_LOG"
        case " $* " in *" install "*) ;; *) exit 0 ;; esac
        for word in "$@"; do
          case "$word" in -*|install|DPkg::*) continue ;; esac
          echo "Get:1 http://deb.example/debian bookworm/main amd64 $word amd64 1.0-1 [281 kB]"
          echo "Unpacking $word (1.0-1) ..."
          echo "Setting up $word (1.0-1) ..."
        done
        """,
    "dpkg-deb": """\
        #!/bin/sh
        echo "dpkg-deb $*" >> "$APT_LOG"
        for word in "$@"; do folder="$package"; package="$word"; done
        cp "$folder/DEBIAN/control" "$CONTROL_COPY"
        : > "$package"
        """,
    "sudo": """\
        #!/bin/sh
        exec "$@"
        """,
}

ENGINE_NAMES = ["doom-engine", "boom-engine", "heretic-engine", "hexen-engine"]


def read(path):
    with open(path) as file:
        return file.read()


class Deps(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velmor_deps_")
        self.addCleanup(shutil.rmtree, self.root)
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.bin)
        for name, text in STAND_INS.items():
            path = os.path.join(self.bin, name)
            with open(path, "w") as out:
                out.write(textwrap.dedent(text))
            os.chmod(path, 0o755)
        self.log = os.path.join(self.root, "apt.log")
        self.control = os.path.join(self.root, "control")

    def run_deps(self, missing, *arguments):
        environment = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"], MISSING=" ".join(missing),
                           APT_LOG=self.log, CONTROL_COPY=self.control)
        result = subprocess.run(["bash", SCRIPT, *arguments], capture_output=True, text=True, env=environment)
        calls = read(self.log).splitlines() if os.path.exists(self.log) else []
        return result.returncode, result.stdout + result.stderr, calls

    def test_the_play_set_leaves_out_the_developer_tools_and_the_default_set_holds_the_play_set(self):
        developer_only = ["googletest", "g++-aarch64-linux-gnu", "qemu-user", "vulkan-validationlayers",
                          "avahi-daemon", "xvfb"]
        needed_by_both = ["libsdl2-dev", "freedoom", "lemon"]
        missing = developer_only + needed_by_both + ["fluid-soundfont-gm"]
        # set, packages it installs, packages it leaves alone
        cases = [
            (["play"], needed_by_both + ["fluid-soundfont-gm"], developer_only),
            # The package check that CI runs after the tests needs the whole
            # play set installed, the larger soundfont too.
            ([], needed_by_both + ["fluid-soundfont-gm"] + [name for name in developer_only if name != "avahi-daemon"],
             []),
        ]
        for arguments, installed, left in cases:
            with self.subTest(arguments=arguments):
                if os.path.exists(self.log):
                    os.remove(self.log)
                # The daemon's install writes the machine's service policy;
                # the default set is run without it missing.
                asked = missing if arguments else [name for name in missing if name != "avahi-daemon"]
                status, output, calls = self.run_deps(asked, *arguments)
                self.assertEqual(status, 0, output)
                install = [call.split() for call in calls if " install " in f" {call} "]
                self.assertEqual(len(install), 1, calls)
                for name in installed:
                    self.assertIn(name, install[0])
                    self.assertIn(f"downloading {name} (281 kB)", output)
                    self.assertIn(f"set up {name}", output)
                for name in left:
                    self.assertNotIn(name, install[0])

    def test_nothing_missing_runs_no_apt_and_an_unknown_set_is_refused(self):
        status, output, calls = self.run_deps([], "play")
        self.assertEqual((status, output, calls), (0, "", []))
        status, output, calls = self.run_deps([], "everything")
        self.assertEqual(status, 2)
        self.assertIn("usage", output)
        self.assertEqual(calls, [])

    def listed(self, *arguments):
        status, output, calls = self.run_deps([], "--list", *arguments)
        self.assertEqual((status, calls), (0, []), output)
        return output.split()

    def test_the_list_is_what_a_machine_without_any_of_it_installs(self):
        play = self.listed("play")
        # glslang's CMake package names its validator, and CMake refuses the
        # package without it: the play set cannot configure without it.
        self.assertIn("glslang-tools", play)
        self.assertIn("freedoom", play)
        self.assertNotIn("googletest", play)
        developer = self.listed()
        self.assertEqual(developer, self.listed("developer"))
        self.assertIn("glslang-tools", developer)
        self.assertIn("googletest", developer)
        status, output, calls = self.run_deps(play + ["velmor-engine"], "play")
        self.assertEqual(status, 0, output)
        install = [call.split() for call in calls if call.startswith("-q ") and " install " in f" {call} "]
        self.assertEqual(install[-1][install[-1].index("--no-install-recommends") + 1:], play)
        status, output, calls = self.run_deps([], "--list", "everything")
        self.assertEqual(status, 2)
        self.assertIn("usage", output)

    def test_the_game_data_comes_with_our_package_standing_for_the_engine(self):
        # packages missing, set, whether our package is made and installed
        cases = [
            (["freedoom", "velmor-engine", "libsdl2-dev"], ["play"], True),
            (["freedoom", "velmor-engine", "googletest"], [], True),
            # The data is there: apt brings no engine, and nothing is made.
            (["velmor-engine", "libsdl2-dev"], ["play"], False),
            # Ours is there already and stands for the engine again.
            (["freedoom"], ["play"], False),
        ]
        for missing, arguments, made in cases:
            with self.subTest(missing=missing, arguments=arguments):
                for path in (self.log, self.control):
                    if os.path.exists(path):
                        os.remove(path)
                status, output, calls = self.run_deps(missing, *arguments)
                self.assertEqual(status, 0, output)
                built = [call.split() for call in calls if call.startswith("dpkg-deb ")]
                installs = [call.split() for call in calls if " install " in f" {call} "]
                sets = [words for words in installs if "--no-install-recommends" in words]
                self.assertEqual(len(sets), 1, calls)
                for name in missing:
                    if name != "velmor-engine":
                        self.assertIn(name, sets[0])
                self.assertNotIn("velmor-engine", sets[0])
                if not made:
                    self.assertEqual(built, [], calls)
                    self.assertEqual(len(installs), 1, calls)
                    self.assertFalse(os.path.exists(self.control))
                    continue
                self.assertEqual(len(built), 1, calls)
                self.assertIn("--build", built[0])
                package = built[0][-1]
                self.assertTrue(package.endswith("/velmor-engine.deb"), built[0])
                # Ours is installed by apt from the file just built, before the
                # install that brings the data, which then needs no engine.
                ours = [index for index, words in enumerate(installs) if package in words]
                self.assertEqual(len(ours), 1, calls)
                self.assertLess(ours[0], installs.index(sets[0]))
                self.assertLess(calls.index(" ".join(built[0])), calls.index(" ".join(installs[ours[0]])))
                control = dict(line.split(": ", 1) for line in read(self.control).splitlines()
                               if ": " in line and not line.startswith(" "))
                self.assertEqual(control["Package"], "velmor-engine")
                self.assertEqual(control["Architecture"], "all")
                self.assertEqual([name.strip() for name in control["Provides"].split(",")], ENGINE_NAMES)
                self.assertIn("velmor-engine", output)
                # The folder it was made in is gone.
                self.assertFalse(os.path.exists(os.path.dirname(package)))


if __name__ == "__main__":
    unittest.main()
