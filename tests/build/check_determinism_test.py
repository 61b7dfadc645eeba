#!/usr/bin/env python3
"""Tests of scripts/check_determinism on small source trees made here: the
calls it reports, where it looks, and what it leaves alone."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "scripts", "check_determinism")


class CheckDeterminism(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velmor_determinism_")
        self.addCleanup(shutil.rmtree, self.root)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text)

    def run_check(self):
        result = subprocess.run([sys.executable, SCRIPT, "--root", self.root], capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_reports_each_call_with_its_file_and_line(self):
        cases = [
            ("src/simulation/actors/a.cpp", "double f(double y, double x)\n{\n\treturn std::atan2(y, x);\n}\n", "atan2", 3),
            ("src/world/b.h", "inline float g(float a) { return sinf(a); }\n", "sinf", 1),
            ("src/level/c.cpp", "double h(double a) { return ::pow(a, 2.5); }\n", "pow", 1),
            ("src/simulation/d.cpp", "double k(double a) { return __builtin_exp(a); }\n", "exp", 1),
            ("src/scripting/natives/actor_angle_natives.cpp", "double m(double a) { return cos (a); }\n", "cos", 1),
        ]
        for path, text, name, line in cases:
            with self.subTest(path=path):
                shutil.rmtree(self.root)
                os.makedirs(self.root)
                self.write(path, text)
                status, output = self.run_check()
                self.assertEqual(status, 1, output)
                self.assertIn("%s:%d: %s()" % (path, line, name), output)

    def test_leaves_our_own_functions_members_comments_strings_and_other_folders(self):
        self.write("src/simulation/ok.cpp",
                   "// std::sin(x) is not for the simulation\n"
                   "/* nor atan2(y, x) */\n"
                   "const char* text = \"sin(x)\";\n"
                   "double a(double x) { return dm_sin(x) + fasttrig.sin(3) + self->cos(1) + std::sqrt(x) + std::fabs(x); }\n"
                   "double b(double x) { return Angle.Sin() + DM_SinDeg(x) + expand(x) + sinus(x); }\n")
        self.write("src/render/scene/d.cpp", "double c(double x) { return std::sin(x); }\n")
        self.write("src/scripting/natives/screen_natives.cpp", "double e(double x) { return std::cos(x); }\n")
        status, output = self.run_check()
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
