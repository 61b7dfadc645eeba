#!/usr/bin/env python3
"""Tests of scripts/check_links on the build's own manifest with calls planted
in it: small objects compiled here join the objects of real subsystems, and
each call that breaks the order is reported with the folder that defines its
target (the manifest as it is passes: CTest's link_check).

    check_links_test.py <manifest>   (link_check/manifest.txt of a test build)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check_links")
EXCEPTIONS = os.path.join(ROOT, "scripts", "link_exceptions.txt")
MANIFEST = None

# (subsystem target, source of the planted object). The world calls the
# actors above it, movement the specials above it in its layer, and
# utility a function nothing defines.
PLANTS = [
    ("velmor_world", "void PlantedActorCall(); void PlantedWorldCaller() { PlantedActorCall(); }\n"),
    ("velmor_simulation_actors", "void PlantedActorCall() {}\n"),
    ("velmor_simulation_movement", "void PlantedSpecialCall(); void PlantedMovementCaller() { PlantedSpecialCall(); }\n"),
    ("velmor_simulation_specials", "void PlantedSpecialCall() {}\n"),
    ("velmor_utility", "void PlantedNowhere(); void PlantedUtilityCaller() { PlantedNowhere(); }\n"),
]
# A test program of the world data that links the actors.
PLANTED_TEST = "test\ttest_planted\tworld|simulation_actors\n"
EXPECTED = [
    "src/world (layer 5b) reaches PlantedActorCall(), which src/simulation/actors (layer 5c) defines, outside "
    "the closure of its DEPENDS",
    "src/simulation/movement (layer 5c) reaches PlantedSpecialCall(), which src/simulation/specials (layer 5c) "
    "defines, outside the closure of its DEPENDS",
    "src/utility: PlantedNowhere() is defined by nothing it links",
    "test_planted tests src/world (layer 5b) and links src/simulation/actors (layer 5c), which is above it",
]


class CheckLinks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="velmor_links_")
        with open(MANIFEST, encoding="utf-8") as stream:
            manifest = stream.readlines()
        compiler = next((line.split("\t")[1] for line in manifest if line.startswith("driver\t")), "c++")
        planted = {}
        for number, (target, source) in enumerate(PLANTS):
            path = os.path.join(cls.folder, f"planted_{number}.cpp")
            with open(path, "w") as out:
                out.write(source)
            subprocess.run([compiler, "-c", path, "-o", path[:-4] + ".o"], check=True)
            planted.setdefault(target, []).append(path[:-4] + ".o")
        lines = []
        for line in manifest:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "subsystem" and fields[1] in planted:
                fields[3] = "|".join([fields[3]] + planted.pop(fields[1]))
            lines.append("\t".join(fields) + "\n")
        assert not planted, f"no such subsystems in the manifest: {sorted(planted)}"
        cls.planted = os.path.join(cls.folder, "manifest.txt")
        with open(cls.planted, "w") as out:
            out.writelines(lines + [PLANTED_TEST])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def run_check(self, manifest, exceptions=EXCEPTIONS):
        result = subprocess.run([sys.executable, SCRIPT, manifest, "--exceptions", exceptions],
                                capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr

    def test_each_planted_call_fails_naming_where_it_leads(self):
        # The build as it is passes: that is CTest's link_check.
        status, output = self.run_check(self.planted)
        self.assertEqual(status, 1, output)
        for message in EXPECTED:
            with self.subTest(message=message):
                self.assertIn(message, output)
        self.assertEqual(output.count("\n"), len(EXPECTED) + 1, output)

    def test_a_listed_call_passes_and_the_list_may_not_grow_nor_keep_a_line_that_is_gone(self):
        exceptions = os.path.join(self.folder, "exceptions.txt")
        shutil.copy(EXCEPTIONS, exceptions)
        with open(exceptions, "a") as out:
            out.write("src/world: PlantedActorCall()  # planted\nsrc/world: GoneLongAgo()  # planted\n")
        status, output = self.run_check(self.planted, exceptions)
        self.assertEqual(status, 1, output)
        self.assertNotIn("reaches PlantedActorCall()", output)
        self.assertIn(": src/world: GoneLongAgo() no longer breaks a rule (or is gone)", output)
        self.assertIn("more than its ceiling", output)


if __name__ == "__main__":
    MANIFEST = sys.argv.pop(1)
    unittest.main()
