#include "standard_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "fennimarch.hpp"
#include "run_watchdog.h"

namespace {

struct OutputState {
    char buffer[1 << 16];
    bool flushEachText = false;
    bool failed = false;
    bool abandoned = false;  // the run's output was given up past its deadline
    bool atLineStart = true;
};
OutputState output;

void ReportFailure(int error) {
    output.failed = true;
    std::fprintf(stderr, "fennimarch: cannot write to standard output: %s\n", std::strerror(error));
    fennimarch::RequestStop();
}

// A write that waits is interrupted by the watchdog's signals once a
// deadline is near; past it, the rest of the run's output is given up.
bool GiveUpWaiting() {
    if (!WriteDeadlinePassed()) return false;
    output.abandoned = true;
    std::fputs("fennimarch: standard output was not read in time: the rest of the run's output is dropped\n", stderr);
    return true;
}

// The stream's write function. It always claims the whole block, so the
// stream never enters its own error state: after a failure the bytes are
// dropped here.
ssize_t WriteToDescriptor(void*, const char* bytes, std::size_t size) {
    std::size_t left = size;
    while (left > 0 && !output.failed && !output.abandoned) {
        ssize_t written = write(STDOUT_FILENO, bytes, left);
        if (written > 0) {
            bytes += written;
            left -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            GiveUpWaiting();
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            if (!GiveUpWaiting()) poll(&ready, 1, -1);
        } else {
            ReportFailure(written < 0 ? errno : EIO);
        }
    }
    return static_cast<ssize_t>(size);
}

void AppendText(void*, const char* text, std::size_t length) {
    if (output.failed || output.abandoned || length == 0) return;
    output.atLineStart = text[length - 1] == '\n';
    std::fwrite(text, 1, length, stdout);
    if (output.flushEachText) std::fflush(stdout);
}

}  // namespace

void InstallOutputSink(bool flushEachText) {
    output.flushEachText = flushEachText;
    // Text still in the old stream must leave before the swap to keep its place.
    std::fflush(stdout);
    cookie_io_functions_t functions{nullptr, WriteToDescriptor, nullptr, nullptr};
    if (FILE* stream = fopencookie(nullptr, "w", functions)) {
        std::setvbuf(stream, output.buffer, _IOFBF, sizeof output.buffer);
        stdout = stream;
    }
    fennimarch::SetOutputSink(AppendText, nullptr);
}

bool FlushOutput() {
    std::fflush(stdout);
    return !output.failed;
}

bool OutputFailed() { return output.failed; }

void ResumeOutput() { output.abandoned = false; }

bool OutputAbandoned() { return output.abandoned; }

bool OutputAtLineStart() { return output.atLineStart; }

void OccupyClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open returns the lowest free number, so going upwards it normally is fd itself; dup2
        // covers the other case.
        int opened = open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}
