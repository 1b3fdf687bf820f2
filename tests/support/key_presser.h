// A key pressed again and again from a thread of its own while the program runs in this process, so
// that whatever waits for the key (the menu, the halt after a map that cannot load) finds it whenever
// it is ready. The thread does not stop the instant the run ends: presses made during the shutdown or
// after it would wait in the platform's queue and act in the next run of this process. The presser
// drops them when it stops, so each run starts from an empty queue.
#pragma once
#include <atomic>
#include <chrono>
#include <thread>

class KeyPresser {
public:
    // Every `gap` the key goes down, and `hold` later up again.
    KeyPresser(int keyCode, std::chrono::milliseconds gap, std::chrono::milliseconds hold);
    // Stops pressing (the last press is released) and drops the input still on its way.
    ~KeyPresser();
    KeyPresser(const KeyPresser&) = delete;
    KeyPresser& operator=(const KeyPresser&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Drops the input events injected or arrived and not yet read: the platform's pending events are
// taken (with no window open they reach no window's message queue) and the raw input ring is emptied.
void DropPendingInput();
