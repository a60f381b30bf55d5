"""The programs that run each benchmark: the engine and the peer
interpreters, found on this machine."""

import os
import shutil
import subprocess
from dataclasses import dataclass

BENCH_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPO_DIR = os.path.dirname(BENCH_DIR)
DEFAULT_ENGINE = os.path.join(REPO_DIR, "build", "cli", "fennimarch")

# How each program tells its version: the arguments, and what to send to
# its standard input.
VERSION_QUERIES = {
    "engine": (("--version",), None),
    "baseline": (("--version",), None),
    "lua": (("-v",), None),
    "python": (("-V",), None),
    "tcl": ((), b"puts [info patchlevel]\n"),
}

# name, file extension, executables to try in order, options before the
# script. The system's python3 comes first: a python3 found earlier on the
# PATH may be a wrapper script whose own start-up would be timed too.
PEERS = (
    ("lua", "lua", ("lua5.4",), ()),
    ("python", "py", ("/usr/bin/python3", "python3"), ("-S",)),
    ("tcl", "tcl", ("tclsh8.6", "tclsh"), ()),
)


@dataclass(frozen=True)
class Program:
    name: str
    extension: str
    executable: str | None  # None when it is not on this machine
    options: tuple
    takes_sizes: bool  # peers read the sizes from their arguments

    def command(self, script, sizes):
        argv = [self.executable, *self.options, script]
        if self.takes_sizes:
            argv += [str(size) for size in sizes]
        return argv

    def version(self):
        arguments, stdin = VERSION_QUERIES[self.name]
        try:
            answer = subprocess.run([self.executable, *arguments], input=stdin,
                                    capture_output=True, timeout=10)
        except (OSError, subprocess.SubprocessError):
            return "version unknown"
        text = (answer.stdout or answer.stderr).decode("utf-8", "replace").strip()
        # Only the first line, up to any run of spaces (Lua appends its copyright).
        return text.splitlines()[0].split("  ")[0] if text else "version unknown"


def find_engine(path, name="engine"):
    """The engine binary at path; name "baseline" for an earlier build that
    is measured beside it."""
    path = os.path.abspath(path)
    found = path if os.path.isfile(path) and os.access(path, os.X_OK) else None
    return Program(name, "fm", found, (), False)


def find_peers(overrides):
    """overrides maps a peer's name to the executable given on the command
    line, if any."""
    peers = []
    for name, extension, candidates, options in PEERS:
        if overrides.get(name):
            candidates = (overrides[name],)
        found = None
        for candidate in candidates:
            found = shutil.which(candidate)
            if found:
                break
        peers.append(Program(name, extension, os.path.abspath(found) if found else None,
                             options, True))
    return peers
