// A script case with its exact expected output, run as its own process.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runner_process.h"

namespace fennimarch::testing {

struct GoldenCase {
    std::string name;                  // a test name: letters, digits, underscores
    std::vector<std::string> scripts;  // one run each, in one process
    std::string expected;              // standard output, byte for byte
    int exitCode = 0;
    std::vector<std::string> options = {};
};

inline std::ostream& operator<<(std::ostream& out, const GoldenCase& c) { return out << c.name; }

inline std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; }

// Every case runs twice: with loop passes replayed from their record, as
// normally, and with every pass scanned and parsed afresh. Both must give
// exactly the expected bytes.
inline void ExpectGolden(const GoldenCase& c) {
    for (bool replay : {true, false}) {
        std::vector<std::string> options = c.options;
        if (!replay) options.insert(options.begin(), "--no-replay");
        ProcessResult result = RunScripts(c.scripts, options);
        EXPECT_EQ(Printable(result.out), Printable(c.expected)) << (replay ? "replayed" : "not replayed");
        EXPECT_EQ(result.exitCode, c.exitCode) << (replay ? "replayed" : "not replayed");
    }
}

// Declares a parameterized golden suite over the table `cases`.
#define FENNIMARCH_GOLDEN_SUITE(Suite, cases)                                            \
    class Suite : public ::testing::TestWithParam<::fennimarch::testing::GoldenCase> {}; \
    TEST_P(Suite, OutputIsExact) { ::fennimarch::testing::ExpectGolden(GetParam()); }    \
    INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(cases), ::fennimarch::testing::CaseName)

// The end marker, and the two line kinds of print.
inline const std::string kEnd = "<Fennimarch>End\r\n";
inline std::string Num(const std::string& n) { return "<NUM>" + n + "\r\n"; }
inline std::string Str(const std::string& s) { return "<STR>" + s + "\r\n"; }
inline std::string ErrorLine(long long line, const std::string& token, const std::string& message) {
    return "<Error Line" + std::to_string(line) + ":\"" + token + "\">" + message;
}

}  // namespace fennimarch::testing
