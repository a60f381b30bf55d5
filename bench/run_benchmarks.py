#!/usr/bin/env python3
"""Times the engine against Lua 5.4, Python 3 and Tcl 8.6 on the same
programs, whole processes at a time, and prints wall time, peak resident
memory and the ratios engine/peer.

    run_benchmarks.py                  full sizes, 5 timed runs each, then the
                                       engine alone at 1x and 2x for scaling
    run_benchmarks.py --tiny           every benchmark once at tiny sizes,
                                       checking only that outputs agree
    run_benchmarks.py arith sin_cos    only those benchmarks
"""

import argparse
import json
import os
import shutil
import sys
import tempfile

from runner import catalogue, execute, programs, report


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n".join(__doc__.split("\n\n")[1:]))
    parser.add_argument("benchmarks", nargs="*", metavar="BENCHMARK",
                        help="run only these: " + ", ".join(b.name for b in catalogue.BENCHMARKS))
    parser.add_argument("--engine", default=programs.DEFAULT_ENGINE,
                        help="the fennimarch binary (default: %(default)s)")
    parser.add_argument("--baseline", metavar="ENGINE",
                        help="an earlier engine build, measured in the same turns and shown "
                        "beside the engine (engine/baseline below 1: the engine got faster)")
    parser.add_argument("--lua", help="the Lua 5.4 interpreter (default: lua5.4)")
    parser.add_argument("--python", help="the Python 3 interpreter, run with -S "
                        "(default: /usr/bin/python3, else python3)")
    parser.add_argument("--tclsh", help="the Tcl 8.6 shell (default: tclsh8.6, else tclsh)")
    parser.add_argument("--peers", default="lua,python,tcl",
                        help="peers to run, comma-separated; empty for none (default: %(default)s)")
    parser.add_argument("--tiny", action="store_true",
                        help="run every benchmark once at tiny sizes and check the outputs only")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each program (default: 5)")
    parser.add_argument("--warmup", type=int, default=1,
                        help="untimed runs of each program first (default: 1)")
    parser.add_argument("--scale", type=float, default=1.0,
                        help="multiply the pass counts by this, at most %d (default: 1)"
                        % catalogue.MAX_SCALE)
    parser.add_argument("--no-scaling", action="store_true",
                        help="skip the engine's runs at 1x and 2x the scale")
    parser.add_argument("--require-all", action="store_true",
                        help="fail when the engine or a peer is missing, instead of "
                        "running what there is")
    parser.add_argument("--timeout", type=float, default=300.0,
                        help="seconds one process may take (default: %(default)s)")
    parser.add_argument("--work-dir", help="keep generated scripts and outputs here "
                        "(default: a temporary directory, removed at the end)")
    parser.add_argument("--json", metavar="PATH", help="also write every measurement here")
    arguments = parser.parse_args(argv)
    if arguments.tiny:
        arguments.runs, arguments.warmup, arguments.no_scaling = 1, 0, True
    if arguments.runs < 1 or arguments.warmup < 0:
        parser.error("--runs must be at least 1 and --warmup at least 0")
    top = arguments.scale * (1 if arguments.no_scaling else 2)
    if not 0 < arguments.scale or top > catalogue.MAX_SCALE:
        parser.error("the scale%s must lie above 0 and at most %d: the checksums stay "
                     "exact in single precision only that far"
                     % ("" if arguments.no_scaling else " times 2 (for the scaling runs)",
                        catalogue.MAX_SCALE))
    return arguments


def find_programs(arguments):
    engine = programs.find_engine(arguments.engine)
    wanted = [name for name in arguments.peers.split(",") if name]
    known = [name for name, *_ in programs.PEERS]
    unknown = [name for name in wanted if name not in known]
    if unknown:
        sys.exit("unknown peer %s; known: %s" % (", ".join(unknown), ", ".join(known)))
    overrides = {"lua": arguments.lua, "python": arguments.python, "tcl": arguments.tclsh}
    peers = [peer for peer in programs.find_peers(overrides) if peer.name in wanted]
    if arguments.baseline:
        peers.insert(0, programs.find_engine(arguments.baseline, "baseline"))
    return engine, peers


def describe_programs(engine, peers, arguments):
    lines = []
    if engine.executable:
        lines.append("engine: %s (%s)" % (engine.executable, engine.version()))
    else:
        lines.append("engine: not found at %s (build it, or pass --engine PATH); %s"
                     % (os.path.abspath(arguments.engine),
                        "required" if arguments.require_all else "measuring the peers only"))
    for peer in peers:
        if peer.executable:
            lines.append("%s: %s (%s)" % (peer.name, " ".join([peer.executable, *peer.options]),
                                          peer.version()))
        elif peer.name == "baseline":
            lines.append("baseline: not found at %s" % os.path.abspath(arguments.baseline))
        else:
            lines.append("%s: not found; %s" % (peer.name, "required" if arguments.require_all
                                                else "skipped"))
    return lines


def sizes_text(benchmark, sizes):
    return " ".join("%s=%d" % (param.name, size) for param, size in zip(benchmark.params, sizes))


def run_tiny(benchmarks, available, work_dir, arguments):
    failed = 0
    for benchmark in benchmarks:
        sizes = benchmark.sizes(tiny=True)
        results = execute.run(benchmark, execute.lineup(available, sizes), work_dir,
                              1, 0, arguments.timeout)
        verdicts = []
        for program in available:
            problem = results[program.name].problem
            verdicts.append("%s %s" % (program.name, "ok" if not problem else "FAILED: " + problem))
        bad = any(result.problem for result in results.values())
        failed += bad
        print("%s (%s): %s" % (benchmark.name, sizes_text(benchmark, sizes), "; ".join(verdicts)))
    print("%d passed, %d failed" % (len(benchmarks) - failed, failed))
    return failed == 0


def run_full(benchmarks, engine, available, work_dir, arguments):
    results = {}
    problems = []
    size_notes = []
    for benchmark in benchmarks:
        sizes = benchmark.sizes(arguments.scale)
        print("running %s (%s) ..." % (benchmark.name, sizes_text(benchmark, sizes)),
              file=sys.stderr, flush=True)
        results[benchmark.name] = execute.run(
            benchmark, execute.lineup(available, sizes), work_dir,
            arguments.runs, arguments.warmup, arguments.timeout)
        size_notes.append("%s %s" % (benchmark.name, sizes_text(benchmark, sizes)))
        for name, result in results[benchmark.name].items():
            if result.problem:
                problems.append("%s, %s: %s" % (benchmark.name, name, result.problem))

    print()
    print("Sizes: " + "; ".join(size_notes))
    print()
    print("Wall time, median of %d runs, ms (engine/peer below 1: the engine is faster)"
          % arguments.runs)
    print()
    columns = [engine] + [program for program in available if program is not engine]
    print(report.comparison(results, columns, report.median_ms, "ms"))
    print()
    print("Peak resident memory, median of %d runs, MiB" % arguments.runs)
    print()
    print(report.comparison(results, columns, report.median_mib, "MiB"))
    note = report.spread_note(results)
    if note:
        print("\n" + note)
    inexact = any(not m.peak_exact for by_program in results.values()
                  for result in by_program.values() for m in result.measurements)
    if inexact:
        print("\nSome peaks come from ru_maxrss (ptrace was refused): they are upper "
              "bounds that include this runner's own size.")
    return results, problems


def run_scaling(benchmarks, engine, work_dir, arguments):
    """The engine alone at the scale and at twice the scale, taking turns."""
    scales = (arguments.scale, 2 * arguments.scale)
    rows = []
    per_temporary = []
    problems = []
    raw = {}
    for benchmark in benchmarks:
        print("scaling %s ..." % benchmark.name, file=sys.stderr, flush=True)
        entries = [execute.Entry("%gx" % scale, engine, tuple(benchmark.sizes(scale)))
                   for scale in scales]
        results = execute.run(benchmark, entries, work_dir,
                              arguments.runs, arguments.warmup, arguments.timeout)
        failed = [entry.label for entry in entries if results[entry.label].problem]
        for label in failed:
            problems.append("%s at %s, engine: %s" % (benchmark.name, label, results[label].problem))
        if failed:
            rows.append([benchmark.name] + ["FAIL"] * 6)
            continue
        raw[benchmark.name] = results
        first, second = (results[entry.label].measurements for entry in entries)
        ms1, ms2 = report.median_ms(first), report.median_ms(second)
        mib1, mib2 = report.median_mib(first), report.median_mib(second)
        rows.append([benchmark.name, report.ms(ms1), report.ms(ms2), report.ratio(ms2, ms1),
                     report.mib(mib1), report.mib(mib2), report.ratio(mib2, mib1)])
        if benchmark.temporaries_per_pass:
            extra = benchmark.temporaries_per_pass * (entries[1].sizes[0] - entries[0].sizes[0])
            per_temporary.append("%s: (peak at %gx - peak at %gx) / %d extra temporaries "
                                 "(%d a pass) = %.1f bytes per temporary"
                                 % (benchmark.name, scales[1], scales[0], extra,
                                    benchmark.temporaries_per_pass,
                                    (mib2 - mib1) * 1024 * 1024 / extra))
    print()
    print("Scaling: the engine alone at %gx and %gx the passes, median of %d runs"
          % (scales[0], scales[1], arguments.runs))
    print()
    print(report.table(["benchmark", "ms %gx" % scales[0], "ms %gx" % scales[1], "time ratio",
                        "MiB %gx" % scales[0], "MiB %gx" % scales[1], "memory ratio"], rows))
    for line in per_temporary:
        print()
        print(line)
    note = report.spread_note(raw)
    if note:
        print("\n" + note)
    return raw, problems


def write_json(path, results, scaling):
    def program_data(result):
        return {"problem": result.problem,
                "runs": [{"seconds": m.seconds, "peak_kib": m.peak_kib,
                          "peak_exact": m.peak_exact} for m in result.measurements]}

    data = {
        "cores": os.cpu_count(),
        "comparison": {name: {program: program_data(result) for program, result in by.items()}
                       for name, by in results.items()},
        "scaling": {name: {scale: program_data(result) for scale, result in by.items()}
                    for name, by in scaling.items()},
    }
    with open(path, "w") as file:
        json.dump(data, file, indent=1)


def main(argv):
    arguments = parse_arguments(argv)
    try:
        benchmarks = catalogue.select(arguments.benchmarks)
    except ValueError as error:
        sys.exit(str(error))
    engine, peers = find_programs(arguments)
    print("Fennimarch benchmarks on %d cores%s" % (os.cpu_count(), cpu_model()))
    for line in describe_programs(engine, peers, arguments):
        print(line)
    if arguments.require_all and not all(p.executable for p in [engine, *peers]):
        return 1
    available = [program for program in [engine, *peers] if program.executable]
    if not available:
        print("nothing to run")
        return 1

    work_dir = arguments.work_dir or tempfile.mkdtemp(prefix="fennimarch-bench-")
    try:
        if arguments.tiny:
            return 0 if run_tiny(benchmarks, available, work_dir, arguments) else 1
        results, problems = run_full(benchmarks, engine, available, work_dir, arguments)
        scaling = {}
        if engine.executable and not arguments.no_scaling:
            scaling, scaling_problems = run_scaling(benchmarks, engine, work_dir, arguments)
            problems += scaling_problems
        if arguments.json:
            write_json(arguments.json, results, scaling)
        if problems:
            print("\nProblems:")
            for problem in problems:
                print("- " + problem)
        return 1 if problems else 0
    finally:
        if not arguments.work_dir:
            shutil.rmtree(work_dir, ignore_errors=True)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as file:
            for line in file:
                if line.startswith("model name"):
                    return " (" + line.split(":", 1)[1].strip() + ")"
    except OSError:
        pass
    return ""


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
