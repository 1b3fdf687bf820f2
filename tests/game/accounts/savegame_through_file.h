// A savegame as the account file keeps it: written into a soldier's record of one mission and read
// back, so that a test loads what a later start of the program would read.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/types.h"
#include "game/accounts/account_file.h"
#include "game/accounts/player_account.h"
#include "game/accounts/savegame.h"

// The account record of the soldier "k" holding the savegame as mission "m"'s only one.
inline std::vector<u8_t> AccountRecordWith(const Savegame& savegame)
{
    PlayerAccount account;
    account.name.Assign("k");
    account.GetMissionSavegames("m").AddSavegame(savegame);
    std::vector<u8_t> bytes;
    AccountWriteRecord(account, bytes);
    return bytes;
}

// The savegame read back from that record; an empty one (and a failure) when the record does not read.
inline Savegame SavegameThroughAccountFile(const Savegame& savegame)
{
    const std::vector<u8_t> bytes = AccountRecordWith(savegame);
    PlayerAccount read;
    EXPECT_TRUE(AccountReadRecord(read, bytes.data(), static_cast<u32_t>(bytes.size())))
        << "the account record written with the savegame does not read back";
    const std::vector<MissionSavegames>& missions = read.modes[0].savegames;
    return missions.empty() || missions[0].savegames.empty() ? Savegame() : missions[0].savegames[0];
}
