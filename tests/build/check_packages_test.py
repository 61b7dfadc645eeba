#!/usr/bin/env python3
"""Tests of scripts/check_packages on this machine's own package database,
over a small CMake project built here that reads from the system what the
release configuration reads: glslang's CMake package (whose targets name its
validator program), a header of a library and the library on its link line.
With the play set it passes; with a package taken out of the set, it fails
naming each file of that package the build read. Skips, saying so, where the
play set is not installed."""

import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check_packages")

PROJECT = f"""\
cmake_minimum_required(VERSION 3.25)
project(closure C CXX)
include({ROOT}/cmake/VelmorImportedFiles.cmake)
add_subdirectory(shaders)
add_executable(probe probe.c)
target_link_libraries(probe utf8proc)
"""
# Found in a folder below the top, as the engine finds it.
SHADERS = "find_package(glslang REQUIRED)\n"
PROBE = """\
#include <utf8proc.h>
int main(void) { return utf8proc_version()[0] == 0; }
"""


class CheckPackages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="velmor_check_packages_")
        source = os.path.join(cls.root, "source")
        os.makedirs(os.path.join(source, "shaders"))
        for name, text in (("CMakeLists.txt", PROJECT), ("shaders/CMakeLists.txt", SHADERS), ("probe.c", PROBE)):
            with open(os.path.join(source, name), "w") as out:
                out.write(text)
        cls.build = os.path.join(cls.root, "build")
        configured = subprocess.run(["cmake", "-S", source, "-B", cls.build, "-G", "Ninja"], capture_output=True,
                                    text=True)
        cls.skip = None
        if configured.returncode != 0:
            cls.skip = f"the project does not configure here (the play set is not installed?):\n{configured.stdout}" \
                       f"{configured.stderr}"
            return
        subprocess.run(["cmake", "--build", cls.build], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def check(self, *without):
        arguments = [word for name in without for word in ("--without", name)]
        result = subprocess.run([SCRIPT, *arguments, self.build], capture_output=True, text=True)
        if "are not installed here" in result.stdout + result.stderr:
            self.skipTest(result.stdout + result.stderr)
        return result.returncode, result.stdout + result.stderr

    def setUp(self):
        if self.skip:
            self.skipTest(self.skip)

    def test_the_play_set_has_what_the_build_reads(self):
        status, output = self.check()
        self.assertEqual(status, 0, output)
        self.assertIn("all come from the play set and what it depends on", output)
        with open(os.path.join(self.build, "imported_files.txt")) as imported:
            self.assertIn("glslang::glslangValidator\t/usr/bin/glslangValidator\n", imported.read())

    def test_a_package_taken_out_fails_on_each_file_of_it_the_build_read(self):
        # package taken out, the files named, the reason each is read
        cases = [
            ("glslang-tools", ["/usr/bin/glslangValidator"], "named by the imported target glslang::glslangValidator"),
            ("glslang-dev", ["/usr/lib/x86_64-linux-gnu/cmake/glslang/glslang-config.cmake"],
             "a CMake file of the configuration"),
            ("libutf8proc-dev", ["/usr/include/utf8proc.h"], "a compile's header"),
        ]
        for package, files, why in cases:
            with self.subTest(package=package):
                status, output = self.check(package)
                self.assertEqual(status, 1, output)
                self.assertIn(f"outside the play set without {package}", output)
                for path in files:
                    self.assertIn(f"  {path} (", output)
                self.assertIn(f"({why}) belongs to {package}, which is not in the play set", output)
                failing = [line for line in output.splitlines() if line.startswith("  /")]
                self.assertTrue(all(f"belongs to {package}," in line for line in failing), output)
        # The library of the link line, found where the linker looks (under
        # /lib or /usr/lib, one folder with the /usr merge).
        status, output = self.check("libutf8proc-dev")
        self.assertIn("/x86_64-linux-gnu/libutf8proc.so (linked as -lutf8proc) belongs to libutf8proc-dev,", output)


if __name__ == "__main__":
    unittest.main()
