// The temporary store's array under an address-space limit: it outgrows
// its first reservation, keeping every byte, and refuses what the limit
// cannot hold while the bytes already usable stay so.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "reserved_array.h"
#include "sanitizer_build.h"

namespace fennimarch {
namespace {

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

// 0 when every check held, else the number of the failed one.
int GrowUnderLimit() {
    rlimit space{512 * kMebibyte, 512 * kMebibyte};
    if (setrlimit(RLIMIT_AS, &space) != 0) return 1;
    if (FirstReservation() != 32 * kMebibyte) return 2;
    ReservedBytes bytes;
    if (bytes.Commit(8 * kMebibyte) <= 0) return 3;
    for (std::size_t i = 0; i < bytes.committed(); i += 4093) bytes.data()[i] = static_cast<unsigned char>(i / 4093);
    // Past the first reservation: the array moves into a larger one.
    std::size_t before = bytes.committed();
    for (std::size_t size = before; size < 200 * kMebibyte; size += 2 * kMebibyte) {
        if (bytes.Commit(size) < 0) return 4;
    }
    if (bytes.reserved() <= 32 * kMebibyte) return 5;
    for (std::size_t i = 0; i < before; i += 4093) {
        if (bytes.data()[i] != static_cast<unsigned char>(i / 4093)) return 6;
    }
    bytes.data()[bytes.committed() - 1] = 1;
    // More than the limit can hold: refused, and what is held stays usable.
    std::size_t held = bytes.committed();
    if (bytes.Commit(600 * kMebibyte) != -1) return 7;
    if (bytes.committed() != held) return 8;
    bytes.data()[held - 1] = 2;
    if (bytes.data()[0] != 0) return 9;
    return 0;
}

TEST(ReservedBytes, GrowsPastItsReservationUnderAnAddressSpaceLimit) {
    SKIP_UNDER_SANITIZER_SHADOW_MEMORY();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(GrowUnderLimit());
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) << " failed";
}

}  // namespace
}  // namespace fennimarch
