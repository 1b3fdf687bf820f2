// User accounts: the list read from the folder "accounts" at start, and the account commands the
// front end runs. Refusals go to the front end as message keys, with result 1 (-1 for the updates).
#pragma once
#include "core/strings/engine_string.h"
#include "core/types.h"

struct PlayerAccount;

// Reads the accounts' folder. Until an account's settings are put in force the stored settings in
// the variables are nobody's (the program's, and the options set with nobody logged in); kept then,
// they are those a new account starts with.
void AccountsInit();
// Writes the logged-in account as it is now (settings, play mode, bindings, progress): every road
// out of the program calls it once before the accounts are freed. False when there was one and its
// file could not be written; true without a current account.
bool AccountsSaveCurrent();
// The name the menus give the soldier in force, by which "Play" is offered: the account in force's,
// else the name a start with "-m" plays under; empty while nobody is logged in.
const char* AccountNameInForce();
// A start with "-m" under a name that no account has: the player plays under it without an account
// (nothing is written for it), and the menus name him so, until an account is made, logs in or logs
// off. A name an account has is no such name.
void AccountNamedAtStart(const char* name);
// Frees every account without writing it.
void AccountsShutdown();
// A start with "-m" whose account refused its log-in (the command line gives no password): the
// account is not current, and the player is still called by its name, until an account logs in, is
// made or logs off.
void AccountRefusedAtStart(const char* name);
// The name the mission's player is called by: the one the menus give him (AccountNameInForce), else
// the one a refused log-in at the start left.
const char* MissionPlayerName();
// Same length and equal without regard to case; null when none.
PlayerAccount* AccountFindByName(const char* name);
void AccountsAdd(PlayerAccount* account);
// Takes the account out of the list and deletes it.
void AccountsRemove(PlayerAccount* account);
void AccountsGetList(PlayerAccount* const** accounts, s32_t* count);
// The size of a file on disk in bytes; 0 when it cannot be opened.
u32_t DiskFileSize(const char* path);

// The account commands (argument text ignored). Each of the making, the log-in and the log-off
// first writes the account whose settings are in force, with them. The log-in and the removal act
// on the account chosen in "as_accname", proved by its password; the log-off and the updates on the
// account in force. The log-off, and the removal of the account in force, put nobody's settings
// back in force.
s32_t AccountAdd(const char* arguments);
s32_t AccountRemove(const char* arguments);
s32_t AccountLogIn(const char* arguments);
s32_t AccountLogOff(const char* arguments);
s32_t AccountUpdate(const char* arguments);
s32_t AccountUpdateName(const char* arguments);
s32_t AccountUpdatePicture(const char* arguments);
s32_t AccountRefresh(const char* arguments);

// Applies the current account's 29 stored settings to the console variables, then the resolution
// control, the volumes and the mouse sensitivity.
void AccountApplySettings(const PlayerAccount& account);

s32_t GameFillMissionInfo(const char* arguments);
// A mission loaded without a savegame: the current account's save count for the current single-player
// mode (its savegame mark) goes back to 0. Nothing without a current account.
void AccountResetCurrentMissionValue();
