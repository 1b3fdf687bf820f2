// The stance of every actor of a savegame through the account file: saved, then read back by a new
// start from the folder of accounts; a file written without stances loads every actor standing, and
// a stance that is none loads its actor standing; counts in the block that lie cost the account as the
// rest of the file's do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "account_fixture.h"
#include "actors/actor.h"
#include "actors/weapons/weapon.h"

namespace {

SavedObjectState Soldier(const char* name, s32_t pose)
{
    SavedObjectState record;
    record.name.Assign(name);
    record.kind = OBJECT_TYPE_ACTOR;
    record.kindArea[ACTOR_STATE_HEALTH] = 80;
    record.kindArea[ACTOR_STATE_SLOT_KIND] = WEAPON_SLOT_PRIMARY;
    std::memcpy(record.kindArea + ACTOR_STATE_POSE, &pose, sizeof pose);
    return record;
}

SavedObjectState Rifle()
{
    SavedObjectState record;
    record.name.Assign("rifle");
    record.kind = OBJECT_TYPE_WEAPON;
    std::strcpy(reinterpret_cast<char*>(record.kindArea), "player");
    return record;
}

s32_t PoseOf(const SavedObjectState& record)
{
    s32_t pose = -1;
    std::memcpy(&pose, record.kindArea + ACTOR_STATE_POSE, sizeof pose);
    return pose;
}

// The poses of a savegame's actor records, in their order.
std::vector<s32_t> Poses(const Savegame& savegame)
{
    std::vector<s32_t> poses;
    for (const SavedObjectState& record : savegame.records) {
        if (record.kind == OBJECT_TYPE_ACTOR)
            poses.push_back(PoseOf(record));
    }
    return poses;
}

Savegame SavegameOf(std::vector<SavedObjectState> records)
{
    Savegame savegame;
    savegame.valid = 1;
    savegame.records = std::move(records);
    return savegame;
}

bool HasStanceBlock(const std::vector<u8_t>& bytes)
{
    const char tag[] = "POSE";
    return std::search(bytes.begin(), bytes.end(), tag, tag + 4) != bytes.end();
}

// Savegames of a player crouched and prone beside soldiers, one of them keeping its objectives (so
// that both blocks follow the options), across two modes; saved, then read by a new start.
TEST_F(AccountTest, TheStancesOfASavegameComeBackInANewStart)
{
    {
        PlayerAccount account;
        account.name.Assign("stances");
        Savegame crouched = SavegameOf({Soldier("player", 1), Rifle(), Soldier("guard", 2), Soldier("sentry", 0)});
        crouched.objectivesKept = true;
        crouched.objectives = {1, 0};
        account.GetMissionSavegames("map_01").AddSavegame(crouched);
        account.GetMissionSavegames("map_01").AddSavegame(SavegameOf({Soldier("player", 2)}));
        SetSinglePlayerMode(1);
        account.GetMissionSavegames("map_01").AddSavegame(SavegameOf({Rifle(), Soldier("player", 0)}));
        SetSinglePlayerMode(0);
        ASSERT_TRUE(AccountSave(account));
    }
    AccountsInit();
    const PlayerAccount* read = AccountFindByName("stances");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->modes[0].savegames.size(), 1u);
    const std::vector<Savegame>& first = read->modes[0].savegames[0].savegames;
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(read->modes[1].savegames.size(), 1u);
    EXPECT_EQ(Poses(first[0]), (std::vector<s32_t>{1, 2, 0})) << "crouched player, prone guard, standing sentry";
    EXPECT_EQ(Poses(first[1]), (std::vector<s32_t>{2})) << "prone player";
    EXPECT_EQ(Poses(read->modes[1].savegames[0].savegames[0]), (std::vector<s32_t>{0}));
    EXPECT_EQ(first[0].objectives, (std::vector<u8_t>{1, 0}));
    EXPECT_EQ(first[0].records[0].kindArea[ACTOR_STATE_HEALTH], 80);
}

// A file written before stances were kept ends without their block: it loads, every actor standing.
// An account whose actors all stand is written in that form, byte for byte.
TEST_F(AccountTest, AFileWithoutStancesLoadsEveryActorStanding)
{
    PlayerAccount account;
    account.name.Assign("older");
    account.GetMissionSavegames("map_01").AddSavegame(SavegameOf({Soldier("player", 1), Soldier("guard", 2)}));
    std::vector<u8_t> bytes;
    AccountWriteRecord(account, bytes);
    ASSERT_TRUE(HasStanceBlock(bytes));
    // The block: its tag, the savegame count, the actor count and a byte per actor.
    bytes.resize(bytes.size() - (4 + 4 + 4 + 2));
    ASSERT_FALSE(HasStanceBlock(bytes));

    PlayerAccount read;
    ASSERT_TRUE(AccountReadRecord(read, bytes.data(), static_cast<u32_t>(bytes.size())));
    const std::vector<Savegame>& savegames = read.modes[0].savegames.at(0).savegames;
    ASSERT_EQ(savegames.size(), 1u);
    EXPECT_EQ(Poses(savegames[0]), (std::vector<s32_t>{0, 0}));
    std::vector<u8_t> again;
    AccountWriteRecord(read, again);
    EXPECT_EQ(again, bytes);
}

// Damage in the block: counts that do not fit the savegames refuse the account, as any count that
// lies does; a stance that is none loads its actor standing, and its savegame stays.
TEST_F(AccountTest, ADamagedStanceBlockIsRefused)
{
    PlayerAccount account;
    account.name.Assign("damaged");
    account.GetMissionSavegames("map_01").AddSavegame(SavegameOf({Soldier("player", 1), Soldier("guard", 2)}));
    account.GetMissionSavegames("map_01").AddSavegame(SavegameOf({Soldier("player", 2)}));
    std::vector<u8_t> bytes;
    AccountWriteRecord(account, bytes);
    // From the end: savegame count, actor count 2, two stances, actor count 1, one stance.
    const std::size_t savegames = bytes.size() - 15, firstActors = bytes.size() - 11, lastStance = bytes.size() - 1;
    ASSERT_EQ(bytes[savegames], 2);
    ASSERT_EQ(bytes[firstActors], 2);
    const struct {
        const char* damage;
        std::size_t at;
        u8_t value;
        bool accountRead;
        std::size_t savegamesLeft;
    } cases[] = {
        {"a savegame count that lies", savegames, 3, false, 0},
        {"an actor count that lies", firstActors, 1, false, 0},
        {"a stance that is none", lastStance, 3, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        std::vector<u8_t> damaged = bytes;
        damaged[c.at] = c.value;
        PlayerAccount read;
        read.name.Assign("damaged");
        EXPECT_EQ(AccountReadRecord(read, damaged.data(), static_cast<u32_t>(damaged.size())), c.accountRead);
        if (!c.accountRead)
            continue;
        const std::vector<Savegame>& left = read.modes[0].savegames.at(0).savegames;
        ASSERT_EQ(left.size(), c.savegamesLeft);
        EXPECT_EQ(Poses(left[0]), (std::vector<s32_t>{1, 2}));
        EXPECT_EQ(Poses(left[1]), (std::vector<s32_t>{0})) << "the prone player whose stance is none stands";
    }
}

// One stance byte of the file made 7: the next start loads that soldier standing with the rest of his
// savegame, and the account's next write keeps both savegames.
TEST_F(AccountTest, AStanceOutOfRangeInTheFileLoadsStandingAndTheSavegameStays)
{
    {
        PlayerAccount account;
        account.name.Assign("recruit");
        MissionSavegames& mission = account.GetMissionSavegames("map_01");
        mission.AddSavegame(SavegameOf({Soldier("player", 1), Rifle(), Soldier("guard", 2)}));
        mission.AddSavegame(SavegameOf({Soldier("player", 2)}));
        ASSERT_TRUE(AccountSave(account));
    }
    std::string file = FileOf("recruit");
    // The block: its tag, the savegame count, then 2 actors with their stances, 1 actor and his.
    const std::size_t block = file.find("POSE");
    ASSERT_NE(block, std::string::npos);
    ASSERT_EQ(file[block + 8], 2);
    ASSERT_EQ(file[block + 13], 2) << "the prone guard";
    file[block + 13] = 7;
    WriteFileBytes(TempPath() + "/accounts/recruit.acc", file);

    for (const char* start : {"the start that reads the damaged byte", "the start after the account's write"}) {
        SCOPED_TRACE(start);
        const size_t logStart = engine_log::LogSize();
        AccountsInit();
        PlayerAccount* recruit = AccountFindByName("recruit");
        ASSERT_NE(recruit, nullptr);
        const std::string said = engine_log::LogFrom(logStart);
        EXPECT_TRUE(said.find("refused") == std::string::npos) << "wanted no refusal; the log says: " << said;
        const std::vector<Savegame>& savegames = recruit->GetMissionSavegames("map_01").savegames;
        ASSERT_EQ(savegames.size(), 2u) << "both savegames of map_01";
        EXPECT_EQ(Poses(savegames[0]), (std::vector<s32_t>{1, 0})) << "crouched player, the guard standing";
        EXPECT_EQ(savegames[0].records[2].kindArea[ACTOR_STATE_HEALTH], 80) << "the guard's health";
        EXPECT_EQ(Poses(savegames[1]), (std::vector<s32_t>{2})) << "prone player";
        ASSERT_TRUE(AccountSave(*recruit));
        AccountsShutdown();
    }
}

}  // namespace
