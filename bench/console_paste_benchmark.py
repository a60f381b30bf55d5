#!/usr/bin/env python3
"""How long `fennimarch -i` takes to read an open block of N lines pasted
into it: `{`, N lines of `x = x + 1;`, `}`, through a pipe and through a
pseudo-terminal. The time should grow in proportion to N; the ratio of the
two largest sizes is printed (2.0 is linear, 4.0 quadratic).

    bench/console_paste_benchmark.py [--runner build/cli/fennimarch] [--sizes 5000,10000,20000,40000]
"""
import argparse
import os
import pty
import select
import subprocess
import sys
import tempfile
import time


def block(lines):
    return "x = 0;\n{\n" + "x = x + 1;\n" * lines + "}\nprint(x);\n"


def through_pipe(runner, text, env):
    start = time.perf_counter()
    done = subprocess.run([runner, "-i"], input=text.encode(), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, env=env, check=False)
    elapsed = time.perf_counter() - start
    return elapsed, done.stdout


def through_terminal(runner, text, env):
    start = time.perf_counter()
    pid, master = pty.fork()
    if pid == 0:
        os.execve(runner, [runner], env)
    keys = text.replace("\n", "\r").encode() + b"\x04"
    seen = bytearray()
    while True:
        writable = [master] if keys else []
        readable, ready, _ = select.select([master], writable, [], 60)
        if not readable and not ready:
            break
        if readable:
            try:
                got = os.read(master, 1 << 16)
            except OSError:
                break
            if not got:
                break
            seen += got
        if ready:
            # A few lines at a time, as a terminal hands over a paste.
            written = os.write(master, keys[:512])
            keys = keys[written:]
    os.waitpid(pid, 0)
    os.close(master)
    return time.perf_counter() - start, seen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", default=os.path.join(os.path.dirname(__file__), "..", "build", "cli", "fennimarch"))
    parser.add_argument("--sizes", default="5000,10000,20000,40000")
    args = parser.parse_args()
    runner = os.path.abspath(args.runner)
    sizes = [int(size) for size in args.sizes.split(",")]
    with tempfile.TemporaryDirectory() as state:
        env = dict(os.environ, XDG_STATE_HOME=state, TERM="xterm")
        for name, paste in (("pipe", through_pipe), ("terminal", through_terminal)):
            times = {}
            for lines in sizes:
                elapsed, out = paste(runner, block(lines), env)
                if ("<NUM>%d" % lines).encode() not in out:
                    sys.exit("%s, %d lines: the block did not run as one" % (name, lines))
                times[lines] = elapsed
                print("%-8s %6d lines  %7.3f s  %6.2f us/line" % (name, lines, elapsed, elapsed / lines * 1e6))
            if len(sizes) >= 2:
                big, smaller = sizes[-1], sizes[-2]
                print("%-8s %d/%d lines: time ratio %.2f (size ratio %.2f)" %
                      (name, big, smaller, times[big] / times[smaller], big / smaller))


if __name__ == "__main__":
    main()
