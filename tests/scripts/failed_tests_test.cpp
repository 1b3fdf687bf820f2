// What the test command prints of a failed test program's output (scripts/failed_tests): every failed
// test's block with its message, whether the test is plain, value-parameterised (with a named or an
// unnamed parameter) or typed, and its mark found where it does not start a line; nothing of a test
// that passed. The fixture is a real test program's output: tests/data/scripts/failed_tests_run.txt.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string kScript = ZINTAR_TEST_DATA_DIR "/../../scripts/failed_tests";
const std::string kRunWithFailures = ZINTAR_TEST_DATA_DIR "/scripts/failed_tests_run.txt";

class FailedTests : public TempDirTest {
protected:
    // The script run on the log in the given mode; its standard output (its exit code in `exitCode`).
    std::string Run(const char* mode, const std::string& log, const ProgramEnvironment& environment = {})
    {
        const ProgramResult result =
            RunProgram({"/bin/bash", kScript, mode, log}, environment, TempPath(), std::chrono::seconds(30));
        EXPECT_TRUE(result.exited) << "scripts/failed_tests " << mode << " did not end";
        exitCode = result.exitCode;
        return ReadFileBytes(TempPath() + "/stdout.txt");
    }
    int exitCode = -1;
};

TEST_F(FailedTests, EveryFailedTestsBlockIsPrintedWithItsMessageAndNoPassingTestIs)
{
    const std::string printed = Run("blocks", kRunWithFailures);
    EXPECT_EQ(exitCode, 0);
    struct Case {
        const char* kind;
        const char* lines;  // the block's message, then its failed mark, as they stand in the log
    };
    const Case failed[] = {
        {"plain", "plain: the message\n[  FAILED  ] Plain.Fails (0 ms)\n"},
        {"plain, ending without a line break",
         "unbroken: the message\nunbroken: the last words[  FAILED  ] Plain.FailsWithoutALineBreak (0 ms)\n"},
        {"typed", "typed: the message for size 8\n[  FAILED  ] Typed/1.Fails, where TypeParam = double (0 ms)\n"},
        {"named parameter",
         "named: the message for 7\n[  FAILED  ] Modes/Named.Fails/Tactical, where GetParam() = 7 (0 ms)\n"},
        {"unnamed parameter",
         "unnamed: the message for b (c)\n[  FAILED  ] Words/Unnamed.Fails/1, where GetParam() = \"b (c)\" (0 ms)\n"},
    };
    for (const Case& c : failed)
        EXPECT_NE(printed.find(c.lines), std::string::npos) << "the " << c.kind << " test's block is missing from:\n"
                                                            << printed;
    for (const char* passed : {"a passing test's line", "Plain.Passes", "Typed/0.Fails", "Modes/Named.Fails/Solo",
                               "Words/Unnamed.Fails/0", "tests, listed below"})
        EXPECT_EQ(printed.find(passed), std::string::npos) << "\"" << passed << "\" printed in:\n" << printed;
}

TEST_F(FailedTests, TheFailedTestsNamesLineNamesTheFirstThreeWithTheirParameters)
{
    EXPECT_EQ(Run("names", kRunWithFailures),
              "Plain.Fails; Plain.FailsWithoutALineBreak; Typed/1.Fails, where TypeParam = double\n");
}

TEST_F(FailedTests, ALongBlockKeepsItsEdgesAndARunWithoutAFailedTestFails)
{
    std::string log = "[ RUN      ] Long.Fails\n";
    for (int line = 1; line <= 10; ++line)
        log += "line " + std::to_string(line) + "\n";
    log += "[  FAILED  ] Long.Fails (5 ms)\n";
    WriteFileBytes(TempPath() + "/long.txt", log);
    EXPECT_EQ(Run("blocks", TempPath() + "/long.txt", {{"block_edge", "2"}}),
              "[ RUN      ] Long.Fails\nline 1\n[ ... 8 lines of this test cut ... ]\nline 10\n"
              "[  FAILED  ] Long.Fails (5 ms)\n");
    EXPECT_EQ(exitCode, 0);

    // A crash: the test began and no mark ended it.
    WriteFileBytes(TempPath() + "/crash.txt", "[ RUN      ] Crash.Dies\nabout to fall\n");
    EXPECT_EQ(Run("blocks", TempPath() + "/crash.txt"), "");
    EXPECT_EQ(exitCode, 1);
}

}  // namespace
