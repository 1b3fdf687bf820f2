// What the test command prints of a failed test program's output (scripts/failed_tests): every failed
// test's block with its message, whether the test is plain, value-parameterised (with a named or an
// unnamed parameter) or typed, and its mark found where it does not start a line; the block of a test
// that crashed (begun, never ended); nothing of a test that passed. The fixtures are real test
// programs' output: tests/data/scripts/failed_tests_run.txt, and failed_tests_crash.txt, where a test
// fails and a later one aborts the program.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

const std::string kScript = TestDataDir() + "/../../scripts/failed_tests";
const std::string kRunWithFailures = TestDataDir() + "/scripts/failed_tests_run.txt";
const std::string kRunWithACrash = TestDataDir() + "/scripts/failed_tests_crash.txt";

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

TEST_F(FailedTests, ATestThatCrashedAfterAFailedOneIsPrintedAndNamedToo)
{
    const std::string printed = Run("blocks", kRunWithACrash);
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(printed.find("failed: the message\n[  FAILED  ] Run.Fails (0 ms)\n"), std::string::npos)
        << "the failed test's block is missing from:\n"
        << printed;
    EXPECT_NE(printed.find("[ RUN      ] Run.Crashes\ncrashed: a line before\ncrashed: the last words\n"),
              std::string::npos)
        << "the crashed test's block is missing from:\n"
        << printed;
    for (const char* passed : {"a passing test's line", "Run.Passes", "Run.NeverRuns", "Running 4 tests"})
        EXPECT_EQ(printed.find(passed), std::string::npos) << "\"" << passed << "\" printed in:\n" << printed;

    EXPECT_EQ(Run("names", kRunWithACrash), "Run.Fails; Run.Crashes (crashed)\n");
}

TEST_F(FailedTests, ALongBlockKeepsItsEdgesWhetherItFailedOrCrashed)
{
    std::string lines;
    for (int line = 1; line <= 10; ++line)
        lines += "line " + std::to_string(line) + "\n";
    struct Case {
        const char* kind;
        const char* end;  // what follows the block's lines in the log
        const char* printed;
    };
    const Case cases[] = {
        {"failed", "[  FAILED  ] Long.Fails (5 ms)\n",
         "[ RUN      ] Long.Fails\nline 1\n[ ... 8 lines of this test cut ... ]\nline 10\n"
         "[  FAILED  ] Long.Fails (5 ms)\n"},
        {"crashed", "",
         "[ RUN      ] Long.Fails\nline 1\n[ ... 7 lines of this test cut ... ]\nline 9\nline 10\n"
         "[ ... the output ends here, within this test ... ]\n"},
    };
    for (const Case& c : cases) {
        WriteFileBytes(TempPath() + "/long.txt", "[ RUN      ] Long.Fails\n" + lines + c.end);
        EXPECT_EQ(Run("blocks", TempPath() + "/long.txt", {{"block_edge", "2"}}), c.printed)
            << "the " << c.kind << " block";
        EXPECT_EQ(exitCode, 0) << "the " << c.kind << " block";
    }
}

TEST_F(FailedTests, ARunThatEndedOutsideAnyTestPrintsNoBlockAndFails)
{
    // The program fell before its first test began: the test command prints the log's end instead.
    WriteFileBytes(TempPath() + "/early.txt", "[==========] Running 3 tests from 1 test suite.\nabout to fall\n");
    EXPECT_EQ(Run("blocks", TempPath() + "/early.txt"), "");
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(Run("names", TempPath() + "/early.txt"), "\n");
}

}  // namespace
