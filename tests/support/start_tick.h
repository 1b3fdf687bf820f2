// The tick a sample play starts its test clock at. A play that starts the clock from the real clock
// is fixed by that tick (it seeds the mission's generator) and its inputs, so the tick is printed and
// can be given back to replay the play exactly.
#pragma once

namespace test_support {

// Names the tick to start at: a plain tick for every play of the run, or "<play>=<tick>" entries
// separated by commas for the plays named (a child job's name, else the test's "Suite.Name").
inline constexpr const char* kStartTickVariable = "ZINTAR_TEST_START_TICK";
// Begins the line that names a play's tick; the parent of a child job copies such lines of the
// child's output into its own, so that they show with the test's result.
inline constexpr const char* kStartTickLinePrefix = "test clock: ";

// Starts the test clock at the tick named for this play, else at the real clock's tick, and prints
// which and how to replay it. A clock already running (a restart or a load later in the same play)
// is left as it is.
void StartTestClockFromRealTick();

}  // namespace test_support
