#include "support/start_tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/test_clock.h"
#include "platform/win32.h"
#include "support/run_program.h"

namespace test_support {

namespace {

// The child job's name, else the running test's "Suite.Name", else "play".
std::string PlayName()
{
    if (const char* job = AskedChildJob())
        return job;
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        return std::string(test->test_suite_name()) + "." + test->name();
    return "play";
}

// A tick of decimal digits only, within a tick's range.
bool ParseTick(const std::string& text, DWORD& tick)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFull)
        return false;
    tick = static_cast<DWORD>(value);
    return true;
}

// The tick the variable names for the play: a plain tick, or the play's own "<play>=<tick>" entry.
bool AskedTick(const std::string& play, DWORD& tick)
{
    const char* asked = std::getenv(kStartTickVariable);
    if (!asked)
        return false;
    const std::string text = asked;
    if (ParseTick(text, tick))
        return true;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find(',', from), text.size());
        const std::string entry = text.substr(from, end - from);
        const std::size_t equals = entry.rfind('=');
        if (equals != std::string::npos && entry.compare(0, equals, play) == 0 && equals == play.size())
            return ParseTick(entry.substr(equals + 1), tick);
        from = end + 1;
    }
    return false;
}

}  // namespace

void StartTestClockFromRealTick()
{
    if (PlatformTestClockRunning())
        return;
    const std::string play = PlayName();
    DWORD tick = 0;
    const bool asked = AskedTick(play, tick);
    if (!asked)
        tick = GetTickCount();
    PlatformTestClockStart(tick);
    std::printf("%s%s started at tick %lu (%s); replay it with %s=%s=%lu\n", kStartTickLinePrefix, play.c_str(),
                static_cast<unsigned long>(tick), asked ? "as asked" : "the real clock's", kStartTickVariable,
                play.c_str(), static_cast<unsigned long>(tick));
    // Seen even when the play is killed at its time limit.
    std::fflush(stdout);
}

}  // namespace test_support
