// fennimarch --profile: the runs' output unchanged on standard output, then
// on standard error one table per FILE or -e run, headed by its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "golden_case.h"
#include "runner_process.h"

namespace fennimarch::testing {
namespace {

// Reads the tables that --profile writes to standard error back into headings and line counts, and
// compares them with counts worked out by hand. Tables goes through the text line by line: a
// heading opens a table, a row joins the table opened last, and anything else must be the column
// titles. Times and shares are checked for their form only, since they differ from run to run.
struct Table {
    std::string heading;                       // "profile of NAME: ..., ENDING"
    std::vector<std::pair<int, long>> counts;  // line, count
};

// The tables on standard error; every row must have the four columns, its
// share a percentage.
std::vector<Table> Tables(const std::string& err) {
    static const std::regex row(R"( *(\d+) +(\d+) +(\d+\.\d{3}) +(\d+\.\d)%)");
    static const std::regex heading(R"(profile of (.*): \d+\.\d{3} ms, \d+ samples, ([a-z ]+))");
    std::vector<Table> tables;
    std::istringstream lines(err);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, heading)) {
            tables.push_back({match[1].str() + ", " + match[2].str(), {}});
        } else if (std::regex_match(line, match, row)) {
            EXPECT_FALSE(tables.empty()) << line;
            // EXPECT_FALSE reports a row without a heading but goes on, and back() on an empty
            // vector is undefined, hence the second test.
            if (!tables.empty()) tables.back().counts.emplace_back(std::stoi(match[1]), std::stol(match[2]));
        } else {
            EXPECT_EQ(line, "    line        count           ms   share");
        }
    }
    return tables;
}

const std::string kLoop =
    "i = 0; n = 0;\n"
    "while (i < 5) {\n"
    "  if (i < 3)\n"
    "    n = n + 1;\n"
    "  i = i + 1;\n"
    "}\n"
    "\n"
    "print(n); // done\n";

TEST(RunnerProfile, OutputUnchangedThenOneTablePerRun) {
    const std::string file = WriteTempFile(kLoop);
    const std::vector<std::pair<int, long>> loopCounts = {{1, 2}, {2, 5}, {3, 5}, {4, 3}, {5, 5}, {6, 0}, {8, 1}};
    for (bool replay : {true, false}) {
        SCOPED_TRACE(replay ? "replayed" : "not replayed");
        std::vector<std::string> options = {"--profile", file, "-e", "print(n + 1);\nx = ;"};
        if (!replay) options.insert(options.begin(), "--no-replay");
        const ProcessResult profiled = RunRunner(options);
        // Found by value, since --no-replay may stand before it. The second run then differs from
        // the first in --profile alone.
        options.erase(std::find(options.begin(), options.end(), "--profile"));
        const ProcessResult plain = RunRunner(options);
        EXPECT_EQ(Printable(profiled.out), Printable(plain.out));
        EXPECT_EQ(profiled.exitCode, plain.exitCode);
        EXPECT_EQ(profiled.exitCode, 1);

        const std::vector<Table> tables = Tables(profiled.err);
        ASSERT_EQ(tables.size(), 2u) << profiled.err;
        EXPECT_EQ(tables[0].heading, file + ", accepted");
        EXPECT_EQ(tables[0].counts, loopCounts);
        EXPECT_EQ(tables[1].heading, "-e, syntax error");
        EXPECT_EQ(tables[1].counts, (std::vector<std::pair<int, long>>{{1, 1}, {2, 1}}));
    }
}

TEST(RunnerProfile, AStoppedRunStillShowsWhatItCounted) {
    const ProcessResult r = RunRunner({"--profile", "--timeout=0.2", "-e", "i = 0;\nwhile (1)\n  i = i + 1;\n"});
    EXPECT_EQ(r.exitCode, 3);
    const std::vector<Table> tables = Tables(r.err);
    ASSERT_EQ(tables.size(), 1u) << r.err;
    EXPECT_EQ(tables[0].heading, "-e, stopped");
    ASSERT_EQ(tables[0].counts.size(), 3u);
    EXPECT_GT(tables[0].counts[1].second, 0);
    EXPECT_LE(tables[0].counts[1].second - tables[0].counts[2].second, 1);
}

TEST(RunnerProfile, NotWithCheck) {
    // The script itself is valid, so status 2 can come only from the pair of options.
    const ProcessResult r = RunRunner({"--profile", "--check", "-e", "x = 1;"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace fennimarch::testing
