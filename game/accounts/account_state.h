// What the accounts and the campaign chronology keep for the whole run (a part of the game's state).
#pragma once
#include <string>
#include <vector>

#include "core/strings/engine_string.h"
#include "core/types.h"

struct PlayerAccount;

constexpr s32_t CHRONOLOGY_OFFERED_SLOTS = 15;
constexpr s32_t QUICK_MISSION_SLOTS = 128;

struct AccountState {
    std::vector<PlayerAccount*> list;  // owned, in load and creation order
    s32_t singlePlayerMode = 0;        // 0 "ZEZOD", 1 "TACTICAL"
    // The account in force: the one made, or logged in with its password, last. The menus name it,
    // its settings are those the variables hold, and the mission's progress and savegames are its
    // own. A name chosen in the accounts' list is none of this. Null while nobody is logged in
    // (before the first log-in, after a log-off or its removal, after a refused log-in at a start
    // with "-m").
    PlayerAccount* inForce = nullptr;
    // The name a start with "-m" plays under when no account has it ("developer" without "-a"): the
    // menus name it and offer "Play" (no file is written for it) until an account is made, logs in
    // or logs off.
    std::string startName;
    // The missions the chosen campaign offers, and their display names.
    std::vector<EngineString> missionFiles;
    std::vector<EngineString> missionNames;
    s32_t lastMissionIndex = -1;
    std::vector<EngineString> quickMissions;
    // The offered mission that plays next, and whether it ends the chronology.
    EngineString currentMission;
    bool finalMission = false;
};
