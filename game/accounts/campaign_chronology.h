// Campaign progress and the chronology: which campaign plays next and which missions it offers,
// the completed missions as quick missions, and the campaign's videos.
#pragma once
#include "core/types.h"

// The single-player mode: 0 "ZEZOD", 1 "TACTICAL".
s32_t SinglePlayerMode();
void SetSinglePlayerMode(s32_t mode);

// Log-in: the mode `as_spmod` names (the account's stored one) is put in force, so that the mode the
// account shows is the one its progress, savegames and squad follow. A name of no mode gives the
// first mode, and `as_spmod` then names it.
void AccountPutModeInForce();

// The mode name an account keeps: the mode in force's (the one last accepted, or put in force at the
// log-in), spelt as `as_spmod` spells it while that names the same mode. The play-mode list writes
// `as_spmod` on every line picked, before any "Accept": a pick backed out of is not kept.
const char* AccountModeNameToKeep();

// The console commands (argument text ignored).
s32_t AccountSetSinglePlayerMode(const char* arguments);
s32_t AccountDetermineNextMission(const char* arguments);
s32_t AccountSetMissionName(const char* arguments);
s32_t AccountDetermineQuickMissions(const char* arguments);
s32_t AccountPlayCutsceneBegin(const char* arguments);
s32_t AccountPlayCutsceneAccomplished(const char* arguments);
s32_t AccountPlayCutsceneFailed(const char* arguments);
s32_t AccountResetSinglePlayer(const char* arguments);

// Frees the offered-mission and quick-mission lists.
void CampaignChronologyFree();
