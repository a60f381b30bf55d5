#!/usr/bin/env python3
"""What the profile costs: runs each benchmark script with and without
--profile and prints the wall times and their ratio; with --ir, also the
instructions callgrind counts for the plain run, against a baseline build
when one is given (the profile switched off must cost plain runs nothing),
and for the profiled run.

    profile_cost_benchmark.py [--engine PATH] [--baseline PATH] [--runs N]
                              [--scale S] [--ir] [BENCHMARK ...]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from runner import catalogue, measure, prepare  # noqa: E402
from runner.programs import DEFAULT_ENGINE  # noqa: E402


def timed(argv, work, runs):
    seconds = []
    for _ in range(runs):
        m = measure.run(argv, os.path.join(work, "out"), os.path.join(work, "err"), 600)
        if not m.ok:
            raise SystemExit("%s failed: %s" % (" ".join(argv), open(os.path.join(work, "err")).read()))
        seconds.append(m.seconds)
    return statistics.median(seconds)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("benchmarks", nargs="*", metavar="BENCHMARK")
    parser.add_argument("--engine", default=DEFAULT_ENGINE)
    parser.add_argument("--baseline", metavar="ENGINE", help="an earlier build, for the plain runs' Ir")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--scale", type=float, default=1.0, help="multiply the pass counts by this")
    parser.add_argument("--ir", action="store_true", help="also count instructions (slow)")
    args = parser.parse_args()
    if args.ir and shutil.which("valgrind") is None:
        raise SystemExit("--ir needs valgrind")
    header = "%-14s %9s %9s %7s" % ("benchmark", "plain s", "profile s", "ratio")
    if args.ir:
        header += "  %13s %13s %8s" % ("plain Ir", "profile Ir", "ratio")
        if args.baseline:
            header += "  %13s %9s" % ("baseline Ir", "plain/base")
    print(header)
    with tempfile.TemporaryDirectory() as work:
        for benchmark in catalogue.select(args.benchmarks):
            scripts, _ = prepare.files(benchmark, benchmark.sizes(args.scale), os.path.join(work, benchmark.name))
            script = scripts["fm"]
            plain = [args.engine, script]
            profiled = [args.engine, "--profile", script]
            ps, qs = timed(plain, work, args.runs), timed(profiled, work, args.runs)
            row = "%-14s %9.3f %9.3f %7.2f" % (benchmark.name, ps, qs, qs / ps)
            if args.ir:
                pi, qi = measure.instructions(plain), measure.instructions(profiled)
                row += "  %13d %13d %8.2f" % (pi, qi, qi / pi)
                if args.baseline:
                    bi = measure.instructions([args.baseline, script])
                    row += "  %13d %9.4f" % (bi, pi / bi)
            print(row, flush=True)


if __name__ == "__main__":
    main()
