// The end of a mission and its restart: gx_accomplishmission, gx_failmission and gx_restartmission
// (reached by the script functions AccomplishMission and FailMission and by name from the screens).
#pragma once
#include "core/types.h"

s32_t MissionAccomplishCommand(const char* arguments);
s32_t MissionFailCommand(const char* arguments);
s32_t MissionRestartCommand(const char* arguments);

// A play of the mission begun anew without a new load (the restart, a savegame loaded in the
// mission) starts as clean as a mission start: the player's flags of a mission start (the binocular
// down, the map and the objectives panel closed, ...), no sight view, the command menu closed and
// its state cleared, no cursor mode or screen asked for, nothing in use (the object in use losing
// its highlights), the control input reset, and none of the far sounds still on their way.
void MissionResetPlayForNewRun();
