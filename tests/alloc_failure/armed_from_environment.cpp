// Arms the failing allocator of a whole program from its environment, for
// the runner built with it: FENNIMARCH_FAIL_ALLOCATION=k makes the k-th
// allocation of the main thread fail, counted from the start of main (the
// program is linked with --wrap=main). FENNIMARCH_ALLOCATION_REPORT names a
// file that, at a normal exit, gets "reached" or "not reached".
#include <cstdio>
#include <cstdlib>

#include "failing_allocator.h"

namespace {

const char* reportPath = nullptr;

void Report() {
    if (reportPath == nullptr) return;
    const bool reached = fennimarch::testing::AllocationFailed();
    fennimarch::testing::DisarmAllocationFailure();
    if (std::FILE* report = std::fopen(reportPath, "w")) {
        std::fputs(reached ? "reached" : "not reached", report);
        std::fclose(report);
    }
}

}  // namespace

extern "C" int __real_main(int argc, char** argv);

extern "C" int __wrap_main(int argc, char** argv) {
    if (const char* k = std::getenv("FENNIMARCH_FAIL_ALLOCATION")) {
        reportPath = std::getenv("FENNIMARCH_ALLOCATION_REPORT");
        std::atexit(Report);
        fennimarch::testing::ArmAllocationFailure(std::strtoull(k, nullptr, 10));
    }
    return __real_main(argc, argv);
}
