// The restart on a flat land with two sample soldiers and the sample jeep: carried items, same-named
// weapons, the jeep that drove away, shots in flight; a savegame read back from the account file
// that must leave the jeep where it was and able to drive; and the player's seat and parachute descent
// after a load and a restart.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/actor.h"
#include "actors/weapons/projectile.h"
#include "actors/weapons/weapon.h"
#include "game/accounts/account_file.h"
#include "game/accounts/player_account.h"
#include "game/accounts/restart_info.h"
#include "game/accounts/saved_objects.h"
#include "game/accounts/savegame.h"
#include "game/game_cvars.h"
#include "game/mission/mission_end.h"
#include "game/player/player_foot_control.h"
#include "game/player/vehicle_control.h"
#include "support/keep_var.h"
#include "tests/game/accounts/savegame_through_file.h"
#include "tests/actors/vehicles/vehicle_test_support.h"

namespace {

class RestartWorld : public vehicle_test::FlatLandFixture {
protected:
    void SetUp() override
    {
        FlatLandFixture::SetUp();
        m_alpha = Soldier({0.0f, 0.0f, 0.0f}, "alpha");
        m_bravo = Soldier({20.0f, 0.0f, 0.0f}, "bravo");
        m_alphaRifle = m_alpha->WeaponInHand();
        m_bravoRifle = m_bravo->WeaponInHand();
        ASSERT_NE(m_alphaRifle, nullptr);
        ASSERT_NE(m_bravoRifle, nullptr);
        // Alpha carries two more items and has the pistol in hand.
        m_alpha->TakeItem(Item("pistol", WEAPON_SLOT_SECONDARY));
        m_alpha->TakeItem(Item("charge", WEAPON_SLOT_EXPLOSIVE));
        ASSERT_EQ(m_alpha->weaponCount, 3);
        ASSERT_TRUE(m_alpha->SelectWeaponKind(WEAPON_SLOT_SECONDARY));
        for (int slot = 0; slot < kActorWeaponSlots; ++slot)
            m_alphaSlots[slot] = m_alpha->weapons[slot];
        m_jeep = Jeep({50.0f, 0.0f, 50.0f});
        ASSERT_TRUE(DynObjectAdd(m_jeep));
        m_jeep->Update();
    }
    void TearDown() override
    {
        RestartInfoFree();
        RemoveAllProjectiles();
        DynObjectRemove(m_jeep);
        delete m_jeep;
        FlatLandFixture::TearDown();
    }
    Weapon* Item(const char* itemName, u32_t kind)
    {
        Weapon* weapon = new Weapon;
        weapon->name.Assign(itemName);
        weapon->slotType = kind;
        weapon->magazineCap = weapon->magazineCapFull = 10;
        weapon->magazineCountFull = 2;
        weapon->FillMagazines();
        EXPECT_TRUE(DynObjectAdd(weapon));
        return weapon;
    }
    void Snapshot()
    {
        g_game.savingRestart = true;
        RestartInfoSave();
        g_game.savingRestart = false;
    }
    // Play: alpha throws everything away with empty magazines, both rifles lie swapped, the jeep
    // drives off and turns, a shot is in flight.
    void Play()
    {
        for (int slot = 0; slot < kActorWeaponSlots; ++slot) {
            if (Weapon* weapon = m_alpha->weapons[slot]) {
                for (u32_t i = 0; i < weapon->RingSize(); ++i)
                    *weapon->magazines[i] = 0;
            }
        }
        while (m_alpha->weaponCount)
            ASSERT_NE(m_alpha->DropItem(1), nullptr);
        m_bravo->DropItem(1);
        m_bravo->TakeItem(m_alphaRifle);
        m_jeep->SetPosition({150.0f, 0.0f, 80.0f});
        m_jeep->SetSpeed(12.0f);
        m_jeep->SetRotation({0.0f, 1.0f, 0.0f});
        Projectile* shot = m_alphaRifle->SpawnProjectile();
        ASSERT_NE(shot, nullptr);
        ASSERT_TRUE(DynObjectAdd(shot));
    }
    // The savegame as a start reads it back from the account file.
    static s32_t ProjectilesInWorld()
    {
        DynamicObject** all = nullptr;
        s32_t count = 0, shots = 0;
        DynObjectsGet(&all, &count);
        for (s32_t i = 0; i < count; ++i)
            shots += all[i]->GetTypeId() == OBJECT_TYPE_PROJECTILE ? 1 : 0;
        return shots;
    }

    Actor* m_alpha = nullptr;
    Actor* m_bravo = nullptr;
    Weapon* m_alphaRifle = nullptr;
    Weapon* m_bravoRifle = nullptr;
    Weapon* m_alphaSlots[kActorWeaponSlots] = {};
    Vehicle* m_jeep = nullptr;
};

TEST_F(RestartWorld, EveryoneHasHisOwnItemsBackFullInTheSameSlots)
{
    Snapshot();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Play();
        g_game.savingRestart = true;
        ASSERT_EQ(RestartInfoLoad(), 1);
        g_game.savingRestart = false;
        // Slot 0 holds a rifle (either of the two), the others the very items they held.
        for (int slot = 1; slot < kActorWeaponSlots; ++slot)
            EXPECT_EQ(m_alpha->weapons[slot], m_alphaSlots[slot]) << "slot " << slot;
        EXPECT_EQ(m_alpha->WeaponInHand()->slotType, static_cast<u32_t>(WEAPON_SLOT_SECONDARY));
        for (int slot = 0; slot < kActorWeaponSlots; ++slot) {
            const Weapon* weapon = m_alpha->weapons[slot];
            for (u32_t i = 0; weapon && i < weapon->RingSize(); ++i)
                EXPECT_EQ(*weapon->magazines[i], weapon->magazineCap) << weapon->name.Text() << " magazine " << i;
        }
        // The two rifles of one name went to the two records in order, each once: one rifle each.
        ASSERT_NE(m_alpha->weapons[0], nullptr);
        EXPECT_STREQ(m_alpha->weapons[0]->name.Text(), "rifle");
        EXPECT_EQ(m_bravo->weaponCount, 1);
        EXPECT_NE(m_bravo->WeaponInHand(), m_alpha->weapons[0]);
        EXPECT_EQ(m_alphaRifle->owner == m_alpha, m_bravoRifle->owner == m_bravo) << "each rifle has one holder";
        EXPECT_EQ(ProjectilesInWorld(), 0);
        // The jeep is back, at rest, in the rotation it had before the restart.
        EXPECT_EQ(m_jeep->GetPosition().x, 50.0f);
        EXPECT_EQ(m_jeep->GetPosition().z, 50.0f);
        EXPECT_EQ(m_jeep->GetSpeed(), 0.0f);
        EXPECT_EQ(m_jeep->GetRotation().y, 1.0f);
        EXPECT_EQ(m_jeep->firstUpdatePending, 1);
    }
}

TEST_F(RestartWorld, AJeepFromTheAccountFileStaysWhereItWasAndDrives)
{
    Savegame savegame;
    SavegameWrite(savegame);
    const Savegame fromFile = SavegameThroughAccountFile(savegame);
    ASSERT_FALSE(fromFile.records.empty());

    const Vector3 wheel = m_jeep->GetContactPoint0();
    m_jeep->SetPosition({150.0f, 0.0f, 80.0f});
    EXPECT_TRUE(SavegameApply(fromFile));
    EXPECT_EQ(m_jeep->GetPosition().x, 50.0f);
    EXPECT_EQ(m_jeep->GetPosition().z, 50.0f);
    // An area of zeros would have put the wheels' contact points at the origin.
    EXPECT_GT(std::fabs(m_jeep->GetContactPoint0().x), 10.0f);
    EXPECT_NEAR(m_jeep->GetContactPoint0().z, wheel.z, 100.0f);
    // And it drives: a few frames of throttle move it.
    g_frameView.player = m_alpha;
    m_alpha->TakeItem(m_jeep);
    ASSERT_EQ(g_game.playerVehicle, m_jeep);
    const Vector3 before = m_jeep->GetPosition();
    for (int frame = 0; frame < 20; ++frame) {
        PlatformTestClockAdvance(20);
        m_jeep->ControlForward();
        m_jeep->Update();
    }
    const Vector3 after = m_jeep->GetPosition();
    EXPECT_GT(std::hypot(after.x - before.x, after.z - before.z), 0.5f);
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
    m_alpha->LeaveVehicle();
}

// Alpha is the player. Whatever he does when the play is taken back, a load leaves him on foot or at
// the jeep's wheel as the savegame has him, and coming down by parachute as he was at the save; a
// savegame read from the account file keeps neither the seats nor the descent, and comes down as the
// mission starts (gb_pradropstart). A restart puts him on foot and the descent as the start has it.
TEST_F(RestartWorld, TheLoadAndTheRestartSeatThePlayerAndSetTheDescentAsTheirSnapshotHasThem)
{
    KeepVar drop(gb_pradropstart), slot(gs_load_slot_request);
    PlayerAccount account;
    struct InForce {
        PlayerAccount* before = g_game.accounts.inForce;
        ~InForce() { g_game.accounts.inForce = before; }
    } inForce;
    g_game.accounts.inForce = &account;
    g_frameView.player = m_alpha;
    gs_load_slot_request.SetString("0");
    Snapshot();
    const auto seat = [&](bool seated) {
        if (seated && !m_alpha->inVehicle)
            m_alpha->TakeItem(m_jeep);
        if (!seated && m_alpha->inVehicle)
            VehicleControlReleaseSeat(m_alpha, m_jeep);
        ASSERT_EQ(m_alpha->inVehicle, seated);
    };
    enum Road { LOAD, LOAD_FROM_FILE, RESTART };
    const struct {
        const char* name;
        Road road;
        bool savedSeated, seatedAtLoad;
        u8_t descentAtSave, descentAtLoad;
        bool parachuteStart, seatedAfter;
        u8_t descentAfter;
    } rows[] = {
        {"saved on foot, seated at the load", LOAD, false, true, 0, 0, false, false, 0},
        {"saved on foot, on foot at the load", LOAD, false, false, 0, 0, false, false, 0},
        {"saved seated, on foot at the load", LOAD, true, false, 0, 0, false, true, 0},
        {"saved seated, seated at the load", LOAD, true, true, 0, 0, false, true, 0},
        {"saved coming down, landed at the load", LOAD, false, false, 1, 0, true, false, 1},
        {"saved landed, coming down at the load", LOAD, false, false, 0, 1, true, false, 0},
        {"saved seated, landed, coming down at the load", LOAD, true, false, 0, 1, true, true, 0},
        {"from the file, a parachute start, landed at the load", LOAD_FROM_FILE, false, true, 0, 0, true, false, 1},
        {"from the file, no parachute start", LOAD_FROM_FILE, false, false, 1, 1, false, false, 0},
        {"restart, seated", RESTART, false, true, 0, 0, false, false, 0},
        {"restart, a parachute start, seated and landed", RESTART, false, true, 0, 0, true, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gb_pradropstart.SetBool(row.parachuteStart);
        MissionSavegames& mission = account.GetMissionSavegames(GameCurrentMapName().Text());
        mission.savegames.clear();
        seat(row.savedSeated);
        g_playerFoot.parachuteDescent = row.descentAtSave;
        Savegame savegame;
        SavegameWrite(savegame);
        mission.AddSavegame(row.road == LOAD_FROM_FILE ? SavegameThroughAccountFile(savegame) : savegame);

        seat(row.seatedAtLoad);
        g_playerFoot.parachuteDescent = row.descentAtLoad;
        if (row.road == RESTART)
            ASSERT_EQ(MissionRestartCommand(nullptr), 0);
        else
            ASSERT_EQ(SavegameLoadCommand(nullptr), 0);

        EXPECT_EQ(m_alpha->inVehicle, row.seatedAfter) << "wanted " << (row.seatedAfter ? "seated" : "on foot");
        EXPECT_EQ(g_game.playerVehicle, row.seatedAfter ? m_jeep : nullptr) << "the vehicle the player drives";
        EXPECT_EQ(m_alpha->vehicle, row.seatedAfter ? m_jeep : nullptr);
        EXPECT_EQ(m_jeep->occupantCount, row.seatedAfter ? 1 : 0) << "the jeep's occupants";
        if (row.seatedAfter && m_alpha->seat) {
            EXPECT_EQ(m_alpha->seat->occupant, m_alpha);
            EXPECT_TRUE(m_alpha->seat->driver) << "at the wheel";
        }
        EXPECT_EQ(g_playerFoot.parachuteDescent, row.descentAfter) << "the parachute descent";
    }
    seat(false);
}

}  // namespace
