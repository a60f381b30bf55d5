#!/usr/bin/env python3
"""How the runner holds its limits, in figures:

- lateness of --timeout when the reader of standard output never reads,
  and when it reads slowly while a 64 MiB text is printed;
- how long SIGTERM takes to end a run whose reader never reads (the
  output's grace) and one that writes to a file;
- peak resident memory against --memory-limit for inputs of line feeds,
  and a trivial run's peak (the fixed overhead).

    bench/runner_limits_benchmark.py [--runner build/cli/fennimarch] [--repeat 5]
"""
import argparse
import os
import resource
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def run_stalled(runner, args, reader=None, stop_after=None):
    """Runs the runner with standard output a pipe that `reader` (a
    function of the read end) serves, or that nobody reads. Returns the
    seconds until it ended and its status."""
    read_end, write_end = os.pipe()
    start = time.perf_counter()
    child = subprocess.Popen([runner] + args, stdout=write_end, stderr=subprocess.DEVNULL,
                             stdin=subprocess.DEVNULL)
    os.close(write_end)
    stop = threading.Event()
    if reader is not None:
        threading.Thread(target=reader, args=(read_end, stop), daemon=True).start()
    if stop_after is not None:
        time.sleep(stop_after)
        signalled = time.perf_counter()
        child.send_signal(signal.SIGTERM)
        child.wait()
        elapsed = time.perf_counter() - signalled
    else:
        child.wait()
        elapsed = time.perf_counter() - start
    stop.set()
    os.close(read_end)
    return elapsed, child.returncode


def slow_reader(fd, stop):
    while not stop.is_set():
        try:
            os.read(fd, 4096)
        except OSError:
            return
        time.sleep(0.1)


def peak_kilobytes(command):
    """The command's peak resident memory. GNU time starts it: a child's
    peak counts its parent's memory at the fork, and time's is small."""
    with tempfile.NamedTemporaryFile("r") as figure:
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", figure.name] + command, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, check=False)
        return int(figure.read().split()[-1]), done.returncode, done.stderr.decode().strip()


def lateness(runner, repeat):
    print("--timeout lateness (seconds past the limit; median, max over %d runs)" % repeat)
    cases = [
        ("endless print, reader never reads, --timeout 1", ["--timeout", "1", "-e", "while (1) { print(1); }"], None, 1.0),
        ("endless print, reader never reads, --timeout 0.2", ["--timeout", "0.2", "-e", "while (1) { print(1); }"], None, 0.2),
    ]
    for name, args, reader, limit in cases:
        late = []
        for _ in range(repeat):
            elapsed, status = run_stalled(runner, args, reader)
            late.append(elapsed - limit)
        print("  %-58s %.3f  %.3f  (status %d)" % (name, statistics.median(late), max(late), status))
    with tempfile.NamedTemporaryFile("w", suffix=".fm", delete=False) as big:
        big.write('s = "' + "x" * (64 << 20) + '"; print(s);')
    try:
        # The timeout counts from the run's start, after the input is read:
        # the same run into /dev/null gives the time that takes.
        start = time.perf_counter()
        subprocess.run([runner, big.name], stdout=subprocess.DEVNULL, check=False)
        base = time.perf_counter() - start
        late = []
        for _ in range(repeat):
            elapsed, status = run_stalled(runner, ["--timeout", "0.5", big.name], slow_reader)
            late.append(elapsed - 0.5)
        print("  %-58s %.3f  %.3f  (status %d; the whole run into /dev/null: %.3f)"
              % ("64 MiB text to a reader of 4 KiB per 100 ms, --timeout 0.5", statistics.median(late), max(late),
                 status, base))
    finally:
        os.unlink(big.name)


def termination(runner, repeat):
    print("SIGTERM to exit (seconds; median, max over %d runs)" % repeat)
    for name, reader in (("reader never reads (1 s grace for the output)", None),
                         ("reader reads everything", lambda fd, stop: [os.read(fd, 65536) for _ in iter(stop.is_set, True)])):
        took = []
        for _ in range(repeat):
            elapsed, status = run_stalled(runner, ["-e", 'while (1) print("line");'], reader, stop_after=0.2)
            took.append(elapsed)
        print("  %-58s %.3f  %.3f  (status %d)" % (name, statistics.median(took), max(took), status))


def memory(runner):
    print("peak resident memory (MiB)")
    with tempfile.TemporaryDirectory() as directory:
        trivial, _, _ = peak_kilobytes([runner, "-e", "print(1);"])
        print("  %-58s %.1f" % ("a trivial run (the fixed overhead)", trivial / 1024))
        for megabytes, limit in ((24, 100_000_000), (50, None), (100, None)):
            path = os.path.join(directory, "lf%d.fm" % megabytes)
            with open(path, "w") as f:
                f.write("\n" * (megabytes * 1_000_000) + "print(1);")
            args = [runner] + (["--memory-limit", str(limit)] if limit else []) + [path]
            peak, status, err = peak_kilobytes(args)
            held = 2 * 2 * megabytes * 1_000_000 / 2**20
            print("  %-58s %.1f  (the two converted copies: %.1f; status %d)"
                  % ("%d MB of line feeds%s" % (megabytes, ", --memory-limit %d" % limit if limit else ""),
                     peak / 1024, held, status))
        path = os.path.join(directory, "lf30.fm")
        with open(path, "w") as f:
            f.write("\n" * 30_000_000 + "print(1);")
        peak, status, err = peak_kilobytes([runner, "--memory-limit", "100000000", path])
        print("  %-58s refused, status %d: %s" % ("30 MB of line feeds, --memory-limit 100000000", status, err))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runner", default="build/cli/fennimarch")
    parser.add_argument("--repeat", type=int, default=5)
    options = parser.parse_args(argv)
    lateness(options.runner, options.repeat)
    termination(options.runner, options.repeat)
    memory(options.runner)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
