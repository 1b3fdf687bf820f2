// The program tests that load the real plug-in from "plugins" drive its emission clock: the plug-in
// times its emitters by a clock of its own, while the mission runs on the test clock, so the puffs of
// a frame would depend on how long the frame really took.
#pragma once

namespace ptk_test {

// Hands every loaded plug-in that offers the test entry "PtkTestSetTickSource" the program's
// GetTickCount (the test clock while it runs); false when no plug-in offered it. Called before the
// first emitter starts, once the program has loaded its plug-ins (at the mission load's first step).
bool DrivePluginTicksByTickCount();

}  // namespace ptk_test
