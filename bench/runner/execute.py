"""Runs one benchmark with several programs, or with one program at several
sizes, taking turns, and checks that the programs run at the same sizes
printed the same results."""

import os
from dataclasses import dataclass, field

from . import check, measure, prepare

# The peer whose output the others are held to, first available wins, when
# the benchmark does not know its output in advance.
REFERENCE_ORDER = ("python", "lua", "tcl")


@dataclass(frozen=True)
class Entry:
    label: str  # what the results are keyed by
    program: object  # a programs.Program
    sizes: tuple


@dataclass
class ProgramResult:
    measurements: list = field(default_factory=list)
    problem: str | None = None
    output: bytes | None = None  # of its first run, engine end marker removed


def lineup(programs, sizes):
    """Every program at the same sizes, keyed by program name."""
    return [Entry(program.name, program, tuple(sizes)) for program in programs]


def run(benchmark, entries, work_dir, runs, warmup, timeout):
    """Runs every entry warmup + runs times in rotating order and returns
    {label: ProgramResult}; only the last runs are kept as measurements. An
    entry that fails once is not run again."""
    prepared = {}
    for sizes in {entry.sizes for entry in entries}:
        directory = os.path.join(work_dir, "-".join(str(size) for size in sizes))
        prepared[sizes] = (directory, *prepare.files(benchmark, list(sizes), directory))
    results = {entry.label: ProgramResult() for entry in entries}
    for round_number in range(warmup + runs):
        shift = round_number % len(entries)
        for entry in entries[shift:] + entries[:shift]:
            result = results[entry.label]
            if result.problem:
                continue
            directory, scripts, _ = prepared[entry.sizes]
            stem = os.path.join(directory, "%s.%s" % (benchmark.name, entry.label))
            arguments = [] if benchmark.generated else entry.sizes
            command = entry.program.command(scripts[entry.program.extension], arguments)
            measurement = measure.run(command, stem + ".out", stem + ".err", timeout)
            result.problem = _failure(measurement, stem + ".err", timeout)
            if result.problem:
                continue
            output, result.problem = _read_output(entry.program, stem + ".out")
            if result.problem:
                continue
            if result.output is None:
                result.output = output
            elif output != result.output:
                result.problem = "printed something else on a later run"
                continue
            if round_number >= warmup:
                result.measurements.append(measurement)
    for sizes, (_, _, expected) in prepared.items():
        _compare(benchmark, [entry for entry in entries if entry.sizes == sizes], results, expected)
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
    if program.extension != "fm":  # a peer; the engine and its baseline end with the marker
        return output, None
    lines = check.engine_lines(output)
    if lines is None:
        tail = output[-200:].decode("latin-1")
        return None, "output does not end with the end marker; it ends: %r" % tail
    return lines, None


def _compare(benchmark, entries, results, expected):
    """Holds the entries run at one set of sizes to the known output, or to
    the first peer of REFERENCE_ORDER among them."""
    reference, reference_label = expected, "the generator's checksum"
    if reference is None:
        by_program = {entry.program.name: entry.label for entry in entries}
        for name in REFERENCE_ORDER:
            label = by_program.get(name)
            if label is not None and results[label].output is not None:
                reference, reference_label = results[label].output, label
                break
    if reference is None:
        return
    for entry in entries:
        result = results[entry.label]
        if result.output is None or entry.label == reference_label:
            continue
        difference = check.difference(reference, result.output, benchmark.tolerance)
        if difference:
            result.problem = "disagrees with %s: %s" % (reference_label, difference)
