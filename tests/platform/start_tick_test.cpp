// The start tick of a play's test clock: taken from the real clock unless the replay variable names
// one, printed with how to replay it, and the child job's line shown in the parent's output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/test_clock.h"
#include "platform/win32.h"
#include "support/run_program.h"
#include "support/start_tick.h"
#include "support/temp_dir.h"

namespace {

// The variable as the test found it, put back after.
class StartTick : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        if (const char* value = std::getenv(test_support::kStartTickVariable)) {
            m_saved = value;
            m_wasSet = true;
        }
        PlatformTestClockStop();
    }
    void TearDown() override
    {
        PlatformTestClockStop();
        if (m_wasSet)
            ::setenv(test_support::kStartTickVariable, m_saved.c_str(), 1);
        else
            ::unsetenv(test_support::kStartTickVariable);
        TempDirTest::TearDown();
    }
    // Starts the clock with the variable so (null: unset); the line printed.
    static std::string StartWith(const char* value)
    {
        if (value)
            ::setenv(test_support::kStartTickVariable, value, 1);
        else
            ::unsetenv(test_support::kStartTickVariable);
        ::testing::internal::CaptureStdout();
        test_support::StartTestClockFromRealTick();
        return ::testing::internal::GetCapturedStdout();
    }

private:
    std::string m_saved;
    bool m_wasSet = false;
};

constexpr const char* kThisPlay = "StartTick.TheVariableNamesTheTickForEveryPlayOrForThisOne";

TEST_F(StartTick, TheVariableNamesTheTickForEveryPlayOrForThisOne)
{
    struct Case {
        const char* value;
        DWORD tick;  // 0: the real clock's
    };
    const Case cases[] = {
        {"123456", 123456},
        {"4294967295", 4294967295u},
        {"Other.Play=5,StartTick.TheVariableNamesTheTickForEveryPlayOrForThisOne=777", 777},
        {"StartTick.TheVariableNamesTheTickForEveryPlayOrForThisOne=88,Other.Play=5", 88},
        {"Other.Play=5", 0},
        {"StartTick.TheVariableNamesTheTickForEveryPlayOrForThis=9", 0},  // another play's name
        {"4294967296", 0},                                                // beyond a tick
        {"12ab", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        PlatformTestClockStop();
        const DWORD before = GetTickCount();
        const std::string line = StartWith(c.value);
        const DWORD started = GetTickCount();
        if (c.tick != 0) {
            EXPECT_EQ(started, c.tick) << "variable \"" << c.value << "\"";
        } else {
            // The real clock's tick at the start (it moves on only by what the start took).
            EXPECT_LT(started - before, 60000u)
                << "variable \"" << c.value << "\": started at " << started << ", the real clock read " << before;
        }
        const std::string tick = std::to_string(started);
        EXPECT_EQ(line, std::string("test clock: ") + kThisPlay + " started at tick " + tick +
                            (c.tick != 0 ? " (as asked)" : " (the real clock's)") +
                            "; replay it with ZINTAR_TEST_START_TICK=" + kThisPlay + "=" + tick + "\n")
            << "variable \"" << c.value << "\"";
    }
}

// A restart or a load later in the same play starts the clock again: it runs on where it is.
TEST_F(StartTick, ARunningClockIsLeftWhereItIs)
{
    PlatformTestClockStart(4242);
    EXPECT_EQ(StartWith("99"), "");
    EXPECT_EQ(GetTickCount(), 4242u);
}

const bool g_startTickJob = RegisterChildJob("start_tick_play", [] {
    test_support::StartTestClockFromRealTick();
    return GetTickCount() == 31337 ? 0 : 1;
});

// A play in a child process: the variable reaches it, and its line shows in the parent's output.
TEST_F(StartTick, AChildPlaysLineShowsInTheParentsOutput)
{
    ::testing::internal::CaptureStdout();
    const ProgramResult run =
        RunChildJob("start_tick_play", TempPath(), {{"ZINTAR_TEST_START_TICK", "start_tick_play=31337"}});
    const std::string shown = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << "the child's clock did not start at the tick asked";
    EXPECT_EQ(shown,
              "test clock: start_tick_play started at tick 31337 (as asked); replay it with "
              "ZINTAR_TEST_START_TICK=start_tick_play=31337\n");
}

}  // namespace
