#!/usr/bin/env python3
"""Tests of scripts/test_cache: which CTest entries run again and which keep
their earlier pass, on a small build folder of four entries made here."""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "scripts", "test_cache")
SHELL = os.path.realpath("/bin/sh")


class TestCache(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="velmor_test_cache_")
        self.addCleanup(shutil.rmtree, self.folder)
        self.source = os.path.join(self.folder, "source")
        # Inside the source tree, as scripts/configure makes it.
        self.build = os.path.join(self.source, "build")
        self.freedoom = os.path.join(self.folder, "freedoom")
        self.write("source/tests/data/sample.txt", "sample\n")
        self.write("source/data/velmor/defaults.txt", "defaults\n")
        self.write("source/src/engine.cpp", "int engine;\n")
        self.ran_log = os.path.join(self.folder, "ran.txt")
        self.write("source/check.sh", f'echo entry_script >> {self.ran_log}\n')
        self.write("source/other.sh", f'echo entry_undeclared >> {self.ran_log}\n')
        self.write("freedoom/freedoom2.wad", "IWAD")
        self.write("source/build/CMakeCache.txt", f"VELMOR_FREEDOOM_DIR:PATH={self.freedoom}\n")
        # Two "built programs": copies of the shell, so that their bytes can
        # change while they still run.
        # entry_b's program starts another build folder's program (as the
        # golden frames start the release check's engine), which it names in
        # its REQUIRED_FILES.
        self.outside_program = os.path.join(self.folder, "other_build", "probe")
        for path in (os.path.join(self.build, "program_a"), os.path.join(self.build, "program_b"),
                     self.outside_program):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copyfile(SHELL, path)
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        # The build's own outputs, as Ninja lists them.
        self.write("source/build/build.ninja", "rule copy\n  command = cp /bin/sh $out\n"
                   "build program_a: copy\nbuild program_b: copy\n")
        fail_flag = os.path.join(self.folder, "fail_a")
        # Both script entries are given the whole source tree, whose build
        # folder changes with every run; entry_script declares that it runs
        # program_a and reads src/, entry_undeclared declares nothing.
        self.write("source/build/CTestTestfile.cmake", f"""
add_test(entry_a "{self.build}/program_a" "-c" "echo entry_a >> {self.ran_log}; test ! -e {fail_flag}")
add_test(entry_b "{self.build}/program_b" "-c" "echo entry_b >> {self.ran_log}")
set_tests_properties(entry_b PROPERTIES REQUIRED_FILES "{self.outside_program}")
add_test(entry_script "/bin/sh" "{self.source}/check.sh" "--source-root" "{self.source}")
set_tests_properties(entry_script PROPERTIES REQUIRED_FILES "{self.build}/program_a;{self.source}/src")
add_test(entry_undeclared "/bin/sh" "{self.source}/other.sh" "--source-root" "{self.source}")
""")
        self.environment = {name: value for name, value in os.environ.items()
                            if not name.startswith(("ASAN_", "UBSAN_", "LSAN_", "GTEST_", "VELMOR_", "SDL_"))}

    def write(self, relative, text):
        path = os.path.join(self.folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as stream:
            stream.write(text)

    def append(self, relative, data):
        with open(os.path.join(self.folder, relative), "ab") as stream:
            stream.write(data)

    def run_entries(self, extra_environment=None):
        """Runs the cache; returns (status, entries that ran, ran count, cached count)."""
        ran_log = self.ran_log
        if os.path.exists(ran_log):
            os.remove(ran_log)
        environment = dict(self.environment, **(extra_environment or {}))
        result = subprocess.run([sys.executable, SCRIPT, "--source", self.source, "run", self.build, "-j", "1"],
                                env=environment, capture_output=True, text=True)
        counts = re.search(r"test entries: (\d+) ran, (\d+) cached", result.stdout)
        self.assertIsNotNone(counts, result.stdout + result.stderr)
        ran = set()
        if os.path.exists(ran_log):
            with open(ran_log, encoding="utf-8") as stream:
                ran = set(stream.read().split())
        return result.returncode, ran, int(counts.group(1)), int(counts.group(2))

    def test_changes_and_failures_decide_what_runs_again(self):
        every = {"entry_a", "entry_b", "entry_script", "entry_undeclared"}
        future = 4_000_000_000
        steps = [
            ("a fresh build folder runs everything", lambda: None, {}, every, 0),
            ("nothing changed", lambda: None, {}, set(), 0),
            ("a changed program reruns its entry, the script that runs it and the undeclared one",
             lambda: self.append("source/build/program_a", b"\0"), {},
             {"entry_a", "entry_script", "entry_undeclared"}, 0),
            ("a program the declaring script does not run leaves it cached",
             lambda: self.append("source/build/program_b", b"\0"), {}, {"entry_b", "entry_undeclared"}, 0),
            ("another build's program that a test program declares it starts reruns that entry alone",
             lambda: self.append("other_build/probe", b"\0"), {}, {"entry_b"}, 0),
            ("a program a test compiled for itself in the build folder is no part of the build",
             lambda: shutil.copy(SHELL, os.path.join(self.build, "compiled_by_a_test")), {}, set(), 0),
            ("a changed test data file reruns everything",
             lambda: self.append("source/tests/data/sample.txt", b"more\n"), {}, every, 0),
            ("a changed engine archive source reruns everything",
             lambda: self.append("source/data/velmor/defaults.txt", b"more\n"), {}, every, 0),
            ("C++ sources reach programs only through their bytes; the scripts may read them",
             lambda: self.append("source/src/engine.cpp", b"int more;\n"), {},
             {"entry_script", "entry_undeclared"}, 0),
            ("a tracked file outside the declared folders reruns only the undeclared script",
             lambda: self.write("source/tools/helper.py", "print()\n"), {}, {"entry_undeclared"}, 0),
            ("a script on its entry's command line reruns that entry",
             lambda: self.append("source/check.sh", b"# changed\n"), {}, {"entry_script", "entry_undeclared"}, 0),
            ("sanitizer options are part of every outcome",
             lambda: None, {"ASAN_OPTIONS": "detect_leaks=0"}, every, 0),
            ("dropping the option again reruns everything too",
             lambda: None, {}, every, 0),
            ("a freedoom file with a new time reruns everything",
             lambda: os.utime(os.path.join(self.freedoom, "freedoom2.wad"), (future, future)), {}, every, 0),
            ("VELMOR_TEST_CACHE=off runs everything; entry_a fails",
             lambda: self.write("fail_a", ""), {"VELMOR_TEST_CACHE": "off"}, every, 8),
            ("a failed entry runs again although nothing changed",
             lambda: os.remove(os.path.join(self.folder, "fail_a")), {}, {"entry_a"}, 0),
            ("and once it passed it is cached", lambda: None, {}, set(), 0),
        ]
        for description, change, extra_environment, expected, expected_status in steps:
            with self.subTest(description):
                change()
                status, ran, ran_count, cached_count = self.run_entries(extra_environment)
                self.assertEqual(ran, expected)
                self.assertEqual((ran_count, cached_count), (len(expected), len(every) - len(expected)))
                self.assertEqual(status != 0, expected_status != 0)

    def test_selection_options_narrow_the_entries(self):
        self.run_entries()
        self.append("source/build/program_b", b"\0")
        os.remove(os.path.join(self.folder, "ran.txt"))
        environment = self.environment
        result = subprocess.run([sys.executable, SCRIPT, "--source", self.source, "run", self.build, "-R", "entry_[ab]"],
                                env=environment, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("test entries: 1 ran, 1 cached", result.stdout)
        with open(os.path.join(self.folder, "ran.txt"), encoding="utf-8") as stream:
            self.assertEqual(stream.read().split(), ["entry_b"])


if __name__ == "__main__":
    unittest.main()
