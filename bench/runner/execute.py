"""Runs one benchmark with every program, taking turns, and checks that all
of them printed the same results."""

import os
from dataclasses import dataclass, field

from . import check, measure, prepare

# The peer whose output the others are held to, first available wins, when
# the benchmark does not know its output in advance.
REFERENCE_ORDER = ("python", "lua", "tcl")


@dataclass
class ProgramResult:
    measurements: list = field(default_factory=list)
    problem: str | None = None
    output: bytes | None = None  # of its first run, engine end marker removed


def run(benchmark, programs, sizes, work_dir, runs, warmup, timeout):
    """Runs every program warmup + runs times in rotating order and returns
    {program name: ProgramResult}; only the last runs are kept as
    measurements. A program that fails once is not run again."""
    scripts, expected = prepare.files(benchmark, sizes, work_dir)
    arguments = [] if benchmark.generated else sizes
    results = {program.name: ProgramResult() for program in programs}
    for round_number in range(warmup + runs):
        shift = round_number % len(programs)
        for program in programs[shift:] + programs[:shift]:
            result = results[program.name]
            if result.problem:
                continue
            stem = os.path.join(work_dir, "%s.%s" % (benchmark.name, program.name))
            command = program.command(scripts[program.extension], arguments)
            measurement = measure.run(command, stem + ".out", stem + ".err", timeout)
            result.problem = _failure(measurement, stem + ".err", timeout)
            if result.problem:
                continue
            output, result.problem = _read_output(program, stem + ".out")
            if result.problem:
                continue
            if result.output is None:
                result.output = output
            elif output != result.output:
                result.problem = "printed something else on a later run"
                continue
            if round_number >= warmup:
                result.measurements.append(measurement)
    _compare(benchmark, results, expected)
    return results


def _failure(measurement, stderr_path, timeout):
    if measurement.timed_out:
        return "timed out after %g s" % timeout
    if measurement.ok:
        return None
    if measurement.signal is not None:
        reason = "ended by signal %d" % measurement.signal
    else:
        reason = "exit status %d" % measurement.exit_code
    with open(stderr_path, "rb") as file:
        detail = file.read(400).decode("utf-8", "replace").strip()
    return reason + (": " + detail if detail else "")


def _read_output(program, path):
    with open(path, "rb") as file:
        output = file.read()
    if program.name != "engine":
        return output, None
    lines = check.engine_lines(output)
    if lines is None:
        tail = output[-200:].decode("latin-1")
        return None, "output does not end with the end marker; it ends: %r" % tail
    return lines, None


def _compare(benchmark, results, expected):
    reference, reference_name = expected, "the generator's checksum"
    if reference is None:
        for name in REFERENCE_ORDER:
            if name in results and results[name].output is not None:
                reference, reference_name = results[name].output, name
                break
    if reference is None:
        return
    for name, result in results.items():
        if result.output is None or name == reference_name:
            continue
        difference = check.difference(reference, result.output, benchmark.tolerance)
        if difference:
            result.problem = "disagrees with %s: %s" % (reference_name, difference)
