// How a child program ended, as a test's message tells it: a child that outran its time limit was
// killed by the test, which reads as a slow machine, not as a crash of the program.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

int ExitWith4()
{
    return 4;
}

int EndBySignal()
{
    std::raise(SIGTERM);
    return 0;
}

int OutrunTheLimit()
{
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 0;
}

const bool g_exitJob = RegisterChildJob("child-ending-exit", ExitWith4);
const bool g_signalJob = RegisterChildJob("child-ending-signal", EndBySignal);
const bool g_slowJob = RegisterChildJob("child-ending-slow", OutrunTheLimit);

TEST(ChildEnding, TheMessageSaysWhetherTheChildExitedWasKilledOrOutranItsTimeLimit)
{
    const struct {
        const char* job;
        std::chrono::milliseconds limit;
        bool exited, timedOut;
        std::string ending;
    } cases[] = {
        {"child-ending-exit", std::chrono::seconds(60), true, false, "exited with code 4"},
        {"child-ending-signal", std::chrono::seconds(60), false, false,
         "was killed by signal " + std::to_string(SIGTERM)},
        {"child-ending-slow", std::chrono::seconds(1), false, true,
         "did not end within its time limit of 1 s and was killed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const TempDir folder;
        const ProgramResult run = RunChildJob(c.job, folder.Path(), {}, c.limit);
        EXPECT_EQ(run.exited, c.exited);
        EXPECT_EQ(run.timedOut, c.timedOut);
        EXPECT_EQ(ProgramEnding(run), c.ending);
    }
}

}  // namespace
