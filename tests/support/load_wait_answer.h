// Answers the loading screen's "Press any key to continue..." as a player does: Space goes down at
// the wait's first poll, once the question shows (a key pressed before it shows is forgotten, as the
// keys of the load are), and up at the next. Switched on at the load's step 27, off at step 28.
#pragma once

#include "core/input/input_modes.h"
#include "game/mission/mission_steps.h"
#include "platform/test_input.h"

namespace test_support {

class LoadWaitAnswer final : public InputMode {
public:
    bool HandleKeys(InputMode*) override
    {
        ++m_polls;
        if (m_polls == 1)
            PlatformInjectKey(kSpace, true);
        else if (m_polls == 2)
            PlatformInjectKey(kSpace, false);
        return false;
    }
    // The hook for a mission step: true when the step was the wait's.
    bool OnStep(MissionRoad road, int step)
    {
        if (road != MISSION_LOAD || (step != 27 && step != 28))
            return false;
        if (step == 27) {
            m_polls = 0;
            InputModeSwitchTo(this);
        } else {
            InputModeSwitchTo(nullptr);
            if (m_polls < 2)
                PlatformInjectKey(kSpace, false);
        }
        return true;
    }

private:
    static constexpr int kSpace = 0x39;
    int m_polls = 0;
};

inline LoadWaitAnswer g_loadWaitAnswer;

}  // namespace test_support
