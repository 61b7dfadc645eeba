#!/usr/bin/env python3
"""Tests of scripts/bench_baseline against a stand-in benchmark program made
here, which prints Google Benchmark's JSON report of the times it is given:
what is flagged, what is compared, and how one run differs from several."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "scripts", "bench_baseline")

# The stand-in reads {name: [real time, {counter: value}]} from FIGURES and
# reports them as Google Benchmark does (in the file --benchmark_out names): with --benchmark_repetitions and
# aggregates only, a mean, a median and a deviation per benchmark (the median
# being the figure, the mean twice it so that taking the wrong one shows);
# otherwise one iteration entry each.
STAND_IN = textwrap.dedent("""\
    #!%s
    import json, os, sys
    figures = json.load(open(os.environ["FIGURES"]))
    repeated = any(word.startswith("--benchmark_repetitions=") for word in sys.argv)
    entries = []
    for name, (time, counters) in figures.items():
        kinds = [("mean", 2.0), ("median", 1.0), ("stddev", 0.1)] if repeated else [(None, 1.0)]
        for aggregate, scale in kinds:
            entry = {"name": name if aggregate is None else name + "_" + aggregate, "run_name": name,
                     "run_type": "iteration" if aggregate is None else "aggregate",
                     "real_time": time * scale, "time_unit": "ms"}
            if aggregate is not None:
                entry["aggregate_name"] = aggregate
            entry.update({key: value * scale for key, value in counters.items()})
            entries.append(entry)
    # Google Benchmark's own table and a benchmark's printed figures go to
    # the standard output; the JSON report to the file it is asked for.
    print("BM_Scene/Map01  threads  median ms")
    print("      1     5.00")
    report = [word.split("=", 1)[1] for word in sys.argv if word.startswith("--benchmark_out=")]
    with open(report[0], "w") as out:
        json.dump({"benchmarks": entries}, out)
    """) % sys.executable


class BenchBaseline(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velmor_bench_baseline_")
        self.addCleanup(shutil.rmtree, self.root)
        self.program = os.path.join(self.root, "bench_stand_in")
        with open(self.program, "w") as out:
            out.write(STAND_IN)
        os.chmod(self.program, 0o755)
        self.baseline = os.path.join(self.root, "baseline.json")

    def run_script(self, figures, *options):
        path = os.path.join(self.root, "figures.json")
        with open(path, "w") as out:
            json.dump(figures, out)
        result = subprocess.run([sys.executable, SCRIPT, self.program, self.baseline, *options],
                                capture_output=True, text=True, env=dict(os.environ, FIGURES=path))
        return result.returncode, result.stdout + result.stderr

    def test_flags_a_median_or_a_counted_median_more_than_15_percent_slower(self):
        before = {"BM_Walls": [10.0, {}], "BM_Scene/Map01": [900.0, {"t1_median_ms": 5.0, "t8_median_ms": 4.0}]}
        # name of the changed figure, its new figures, flagged
        cases = [
            ("nothing", before, None),
            ("time +10 %", {**before, "BM_Walls": [11.0, {}]}, None),
            ("time +20 %", {**before, "BM_Walls": [12.0, {}]}, "BM_Walls "),
            ("counter +20 %", {**before, "BM_Scene/Map01": [900.0, {"t1_median_ms": 6.0, "t8_median_ms": 4.0}]},
             "BM_Scene/Map01:t1_median_ms"),
            ("faster", {**before, "BM_Scene/Map01": [500.0, {"t1_median_ms": 2.0, "t8_median_ms": 1.0}]}, None),
        ]
        for runs in ("5", "1"):
            status, output = self.run_script(before, "--runs", runs, "--record")
            self.assertEqual(status, 0, output)
            with open(self.baseline) as source:
                recorded = json.load(source)["benchmarks"]
            # The median of several runs, never their mean.
            self.assertEqual(recorded["BM_Walls"]["time"], 10.0)
            self.assertEqual(recorded["BM_Scene/Map01:t8_median_ms"]["time"], 4.0)
            for name, figures, flagged in cases:
                with self.subTest(runs=runs, case=name):
                    status, output = self.run_script(figures, "--runs", runs)
                    regressed = [line for line in output.splitlines() if line.startswith("REGRESSED")]
                    if flagged is None:
                        self.assertEqual((status, regressed), (0, []), output)
                    else:
                        self.assertEqual(status, 1, output)
                        self.assertEqual(len(regressed), 1, output)
                        self.assertIn(flagged, regressed[0])

    def test_a_benchmark_missing_from_the_run_fails_unless_a_filter_left_it_out(self):
        status, output = self.run_script({"BM_A": [1.0, {}], "BM_B": [1.0, {"t1_median_ms": 3.0}]}, "--record")
        self.assertEqual(status, 0, output)
        status, output = self.run_script({"BM_A": [1.0, {}]})
        self.assertEqual(status, 1, output)
        self.assertIn("MISSING  BM_B:t1_median_ms", output)
        status, output = self.run_script({"BM_A": [1.0, {}]}, "--filter", "BM_A")
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
