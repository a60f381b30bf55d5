#!/usr/bin/env python3
"""What the loop replay costs on loops whose record would not pay: a loop
body of many statements that runs only a few passes. Runs the runner on
such loops with replay and with --no-replay and prints wall time, peak
resident memory and, with --ir, the instructions callgrind counts, with
the ratios replay / no replay.

    replay_cost_benchmark.py [--engine PATH] [--runs N] [--ir] [STATEMENTS ...]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from runner import measure  # noqa: E402
from runner.programs import DEFAULT_ENGINE  # noqa: E402

PASSES = 3


def write_loop(path, statements):
    """i = 0; while (i < 3) { i = i + 1; x=1; x=1; ... }"""
    with open(path, "w", newline="") as script:
        script.write("i = 0; while (i < %d) { i = i + 1;\r\n" % PASSES)
        line = "x=1;" * 100 + "\r\n"
        for _ in range(statements // 100):
            script.write(line)
        script.write("x=1;" * (statements % 100))
        script.write("}\r\nprint(i);\r\n")


def timed(argv, work, runs):
    seconds, peaks = [], []
    for _ in range(runs):
        m = measure.run(argv, os.path.join(work, "out"), os.path.join(work, "err"), 600)
        if not m.ok:
            raise SystemExit("%s failed: %s" % (" ".join(argv), open(os.path.join(work, "err")).read()))
        seconds.append(m.seconds)
        peaks.append(m.peak_kib)
    return statistics.median(seconds), statistics.median(peaks)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=DEFAULT_ENGINE)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--ir", action="store_true", help="also count instructions (slow)")
    parser.add_argument("statements", type=int, nargs="*", default=[500_000, 5_000_000])
    args = parser.parse_args()
    if args.ir and shutil.which("valgrind") is None:
        raise SystemExit("--ir needs valgrind")
    header = "%10s %9s %9s %6s %9s %9s %6s" % ("statements", "replay s", "plain s", "ratio", "replay MiB",
                                              "plain MiB", "ratio")
    print(header + ("  %12s %12s %6s" % ("replay Ir", "plain Ir", "ratio") if args.ir else ""))
    with tempfile.TemporaryDirectory() as work:
        for statements in args.statements:
            script = os.path.join(work, "loop.fm")
            write_loop(script, statements)
            replay = [args.engine, script]
            plain = [args.engine, "--no-replay", script]
            rs, rk = timed(replay, work, args.runs)
            ps, pk = timed(plain, work, args.runs)
            row = "%10d %9.2f %9.2f %6.3f %9.1f %9.1f %6.3f" % (statements, rs, ps, rs / ps, rk / 1024, pk / 1024, rk / pk)
            if args.ir:
                ri, pi = measure.instructions(replay), measure.instructions(plain)
                row += "  %12d %12d %6.3f" % (ri, pi, ri / pi)
            print(row, flush=True)


if __name__ == "__main__":
    main()
