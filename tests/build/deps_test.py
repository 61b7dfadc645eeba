#!/usr/bin/env python3
"""Tests of scripts/deps with stand-ins for dpkg-query, apt-get and sudo made
here (nothing is installed): which packages each set asks for, and that the
install says each package as apt downloads and sets it up."""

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
# each package it is given.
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
    "sudo": """\
        #!/bin/sh
        exec "$@"
        """,
}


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

    def run_deps(self, missing, *arguments):
        environment = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"], MISSING=" ".join(missing),
                           APT_LOG=self.log)
        result = subprocess.run(["bash", SCRIPT, *arguments], capture_output=True, text=True, env=environment)
        calls = open(self.log).read().splitlines() if os.path.exists(self.log) else []
        return result.returncode, result.stdout + result.stderr, calls

    def test_the_play_set_leaves_out_the_developer_tools_and_the_default_set_asks_for_them(self):
        developer_only = ["googletest", "g++-aarch64-linux-gnu", "qemu-user", "vulkan-validationlayers",
                          "avahi-daemon", "xvfb"]
        needed_by_both = ["libsdl2-dev", "freedoom", "lemon"]
        missing = developer_only + needed_by_both + ["fluid-soundfont-gm"]
        # set, packages it installs, packages it leaves alone
        cases = [
            (["play"], needed_by_both + ["fluid-soundfont-gm"], developer_only),
            ([], needed_by_both + [name for name in developer_only if name != "avahi-daemon"], ["fluid-soundfont-gm"]),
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


if __name__ == "__main__":
    unittest.main()
