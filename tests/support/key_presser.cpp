#include "support/key_presser.h"

#include "platform/raw_input.h"
#include "platform/test_input.h"

KeyPresser::KeyPresser(int keyCode, std::chrono::milliseconds gap, std::chrono::milliseconds hold)
{
    // The platform's event system starts on this thread before the presser's thread pushes anything;
    // the release that starts it is not left behind for the run.
    PlatformInjectKey(keyCode, false);
    DropPendingInput();
    m_thread = std::thread([this, keyCode, gap, hold] {
        for (;;) {
            std::this_thread::sleep_for(gap);
            if (m_stop)
                return;
            PlatformInjectKey(keyCode, true);
            std::this_thread::sleep_for(hold);
            PlatformInjectKey(keyCode, false);
        }
    });
}

KeyPresser::~KeyPresser()
{
    m_stop = true;
    m_thread.join();
    DropPendingInput();
}

void DropPendingInput()
{
    PlatformPumpEvents();
    PlatformClearRawInput();
}
