#pragma once
// A skipped test says why: each test skipped with a reason prints it on a
// line "SKIPPED: <reason>", which tools/test.sh lists after the run. A test
// skipped without a reason ends the test program as failed at once, before
// GoogleTest prints "[  SKIPPED ]", by which CTest would mark it skipped (this
// listener hears a test's end before GoogleTest's own printer does).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

class SkipReasons : public ::testing::EmptyTestEventListener {
public:
    // The start of the line that gives the reason.
    static constexpr const char* kMarker = "SKIPPED: ";

    void OnTestStart(const ::testing::TestInfo&) override { reason_.clear(); }

    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.skipped())
            reason_ += result.message();
    }

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (!test.result()->Skipped())
            return;
        std::string line = reason_;
        for (char& c : line)
            c = c == '\n' ? ' ' : c;
        if (line.find_first_not_of(' ') == std::string::npos) {
            std::printf("FAILED: %s.%s was skipped without saying why (GTEST_SKIP() << \"the reason\")\n",
                        test.test_suite_name(), test.name());
            std::fflush(stdout);
            std::_Exit(EXIT_FAILURE);
        }
        std::printf("%s%s\n", kMarker, line.c_str());
        std::fflush(stdout);
    }

private:
    std::string reason_;
};

} // namespace testsupport
