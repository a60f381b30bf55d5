"""Runs one program as a child process and measures its wall time and its
peak resident memory.

The peak is read from the child's own VmHWM at the moment it exits, which the
child reports to us by stopping under ptrace (PTRACE_O_TRACEEXIT). The
resource usage that wait4 returns is not enough on its own: Linux carries the
resident size of the process that forked the child into the child's
ru_maxrss, so every program would seem to need at least as much memory as
this runner. Where ptrace is refused, ru_maxrss is used and the figure is
marked as an upper bound.
"""

import ctypes
import os
import signal
import subprocess
import time
from dataclasses import dataclass

PTRACE_TRACEME = 0
PTRACE_CONT = 7
PTRACE_SETOPTIONS = 0x4200
PTRACE_O_TRACEEXIT = 0x40
PTRACE_O_EXITKILL = 0x100000
PTRACE_EVENT_EXIT = 6

_libc = ctypes.CDLL(None, use_errno=True)
_libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
_libc.ptrace.restype = ctypes.c_long


@dataclass
class Measurement:
    seconds: float
    peak_kib: int
    peak_exact: bool  # False: ru_maxrss, which may include the runner's size
    exit_code: int | None  # None when ended by a signal
    signal: int | None
    timed_out: bool

    @property
    def ok(self):
        return self.exit_code == 0 and not self.timed_out


def _ptrace(request, pid, data=0):
    return _libc.ptrace(request, pid, None, ctypes.c_void_p(data))


def _high_water_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run(argv, stdout_path, stderr_path, timeout):
    """Runs argv with standard input empty and its output in the two files.
    argv[0] must be a path to an executable."""
    out_fd = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    err_fd = os.open(stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    null_fd = os.open(os.devnull, os.O_RDONLY)
    timed_out = False
    alive = True
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            os.dup2(null_fd, 0)
            os.dup2(out_fd, 1)
            os.dup2(err_fd, 2)
            _ptrace(PTRACE_TRACEME, 0)
            os.execv(argv[0], argv)
        except BaseException as error:  # the child must never return into the runner
            os.write(2, ("cannot run %s: %s\n" % (argv[0], error)).encode())
        finally:
            os._exit(127)
    os.close(out_fd)
    os.close(err_fd)
    os.close(null_fd)

    def on_timeout(signum, frame):
        nonlocal timed_out
        if alive:
            timed_out = True
            os.kill(pid, signal.SIGKILL)

    previous = signal.signal(signal.SIGALRM, on_timeout)
    signal.setitimer(signal.ITIMER_REAL, timeout)
    peak = None
    traced = False
    try:
        while True:
            _, status, usage = os.wait4(pid, 0)
            if not os.WIFSTOPPED(status):
                alive = False
                break
            stop_signal = os.WSTOPSIG(status)
            event = status >> 16
            deliver = stop_signal
            if stop_signal == signal.SIGTRAP and event == PTRACE_EVENT_EXIT:
                peak = _high_water_kib(pid)
                deliver = 0
            elif stop_signal == signal.SIGTRAP and not traced:
                # The stop after execv: from here on, stop once more at exit.
                traced = True
                _ptrace(PTRACE_SETOPTIONS, pid, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)
                deliver = 0
            _ptrace(PTRACE_CONT, pid, deliver)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    seconds = time.perf_counter() - start
    exact = peak is not None
    return Measurement(
        seconds=seconds,
        peak_kib=peak if exact else usage.ru_maxrss,
        peak_exact=exact,
        exit_code=os.WEXITSTATUS(status) if os.WIFEXITED(status) else None,
        signal=os.WTERMSIG(status) if os.WIFSIGNALED(status) else None,
        timed_out=timed_out,
    )


def instructions(argv):
    """The instructions callgrind counts for one run of `argv`."""
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    for line in done.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split()[-1])
    raise SystemExit("callgrind gave no count")
