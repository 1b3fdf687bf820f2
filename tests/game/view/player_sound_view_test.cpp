// The player's sound view as the game frame writes it from the player's actor and the game, heard
// through the player's sound update: the footsteps of each way he moves (or stands), seated in a
// vehicle and under water, and the weapon sounds of the weapon in hand and of the one put away.
#include <gtest/gtest.h>

#include <string>

#include "actors/actor.h"
#include "actors/vehicles/vehicle.h"
#include "actors/weapons/weapon.h"
#include "core/sound/sound_sets.h"
#include "core/sound/sound_source.h"
#include "game/game_state.h"
#include "game/view/player_view.h"
#include "map/land_maps/water_layers.h"
#include "map/land_maps/water_square.h"
#include "map/materials/material.h"
#include "map/octree/octree.h"
#include "tests/core/sound/sound_fixture.h"

using namespace sound_test;

namespace {

class PlayerSoundFrames : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        for (const char* name : {"step", "run", "sneak", "swim"})
            ASSERT_TRUE(WriteWave(std::string("sound/") + name + ".wav", WaveShape{4410}));
        StartSound();
        const char* setNames[3] = {"step", "run", "sneak"};
        for (int i = 0; i < 3; ++i) {
            m_ground.step[i].sounds.Add(Flat(setNames[i]), 0);
            m_ground.step[i].sounds.extraParam = 300;
        }
        m_water.step[0].sounds.Add(Flat("swim"), 0);
        m_water.step[0].sounds.extraParam = 300;
        // The ground is forced: no trace, the same surface wherever the viewer stands.
        GamePlayerSoundView().surfaceForced = true;
        GamePlayerSoundView().forcedSurface = &m_ground.surface;
        // A pool: under water from (0, -, 0) to (10, -, 10) below 5.
        OctreeNode* root = OctreeCreateRoot({-100, -100, -100}, {100, 100, 100});
        root->waterSquares = new WaterSquare*[1];
        root->waterSquares[0] = &m_pool;
        root->waterSquareCount = 1;
        MapGetWaterLayers()[0].material = &m_water;
        g_frameView.player = &m_player;
        m_player.shownMode = ACTOR_MOVE_IDLE;  // standing, as an animation step leaves him
        SetViewer(50.0f, 0.0f, 50.0f);
    }
    void TearDown() override
    {
        g_frameView.player = nullptr;
        g_game.playerVehicle = nullptr;
        MapGetWaterLayers()[0].material = nullptr;
        OctreeDestroy();
        SoundTest::TearDown();
    }
    static SoundInstance* Flat(const char* name) { return SoundLoad(nullptr, name, SOUND_MODE_VOICE); }
    static std::string Heard() { return sound_test::HeardAndStopped(); }
    // One frame's end: the game writes the view, the sound update plays what it asks for.
    static std::string FrameHeard(u32_t advance, bool simulated = true)
    {
        Advance(advance);
        GameWritePlayerSoundView(simulated);
        SoundUpdatePlayer();
        return Heard();
    }

    Material m_ground;
    Material m_water;
    WaterSquare m_pool{0.0f, 0.0f, 10.0f, 10.0f, 5.0f};
    Actor m_player;
};

TEST_F(PlayerSoundFrames, TheFootstepsFollowHowThePlayerMovesWhereHeIs)
{
    Vehicle jeep;
    const struct {
        const char* road;
        s32_t shownMode;
        bool crouched, prone, seated, underWater;
        const char* heard;
        bool shot = false;  // a script's camera shot has the view: the frames simulate nothing
    } roads[] = {
        {"standing still", ACTOR_MOVE_IDLE, false, false, false, false, ""},
        {"walking", ACTOR_MOVE_WALK, false, false, false, false, "step.wav"},
        {"stepping sideways", ACTOR_MOVE_RIGHT, false, false, false, false, "step.wav"},
        {"walking backward", ACTOR_MOVE_BACKWARD, false, false, false, false, "step.wav"},
        {"running", ACTOR_MOVE_RUN, false, false, false, false, "run.wav"},
        {"running backward", ACTOR_MOVE_RUN_BACKWARD, false, false, false, false, "run.wav"},
        {"crouched, walking", ACTOR_MOVE_WALK, true, false, false, false, "step.wav"},
        {"crouched, still", ACTOR_MOVE_IDLE, true, false, false, false, ""},
        {"prone, crawling", ACTOR_MOVE_WALK, false, true, false, false, "sneak.wav"},
        {"prone, crawling backward", ACTOR_MOVE_BACKWARD, false, true, false, false, "sneak.wav"},
        {"prone, still", ACTOR_MOVE_IDLE, false, true, false, false, ""},
        {"seated in the jeep", ACTOR_MOVE_WALK, false, false, true, false, ""},
        {"swimming", ACTOR_MOVE_WALK, false, false, false, true, "swim.wav"},
        {"still under water", ACTOR_MOVE_IDLE, false, false, false, true, ""},
        // Running or walking when the shot began, W let go at its start: his body takes no step.
        {"running through a script's camera shot", ACTOR_MOVE_RUN, false, false, false, false, "", true},
        {"walking through a script's camera shot", ACTOR_MOVE_WALK, false, false, false, false, "", true},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        // What the animation step leaves of the frame's movement, and what taking the jeep sets.
        m_player.shownMode = road.shownMode;
        m_player.crouched = road.crouched;
        m_player.prone = road.prone;
        g_game.playerVehicle = road.seated ? &jeep : nullptr;
        SetViewer(road.underWater ? 5.0f : 50.0f, 0.0f, 5.0f);
        // Long enough for every set to be due.
        EXPECT_EQ(FrameHeard(1000, !road.shot), road.heard);
        // Every frame on the same road keeps its set's pace: nothing again before its interval.
        EXPECT_EQ(FrameHeard(16, !road.shot), "");
    }
    g_game.playerVehicle = nullptr;
}

TEST_F(PlayerSoundFrames, TheSeatAndTheStanceAreThePlayersAndGoWithHim)
{
    Vehicle jeep;
    m_player.shownMode = ACTOR_MOVE_RUN;
    m_player.prone = true;
    g_game.playerVehicle = &jeep;
    GameWritePlayerSoundView(true);
    const PlayerSoundView& view = GamePlayerSoundView();
    EXPECT_EQ(view.motionState, ACTOR_MOVE_RUN);
    EXPECT_EQ(view.movementFlags[0], 0);
    EXPECT_EQ(view.movementFlags[1], 1);
    EXPECT_EQ(view.currentVehicle, &jeep);
    // Out of the mission nothing of him is kept: the jeep may be gone with it.
    g_frameView.player = nullptr;
    GameWritePlayerSoundView(true);
    EXPECT_EQ(view.motionState, ACTOR_MOVE_IDLE);
    EXPECT_EQ(view.movementFlags[0] + view.movementFlags[1], 0);
    EXPECT_EQ(view.currentVehicle, nullptr);
    EXPECT_EQ(view.currentWeapon, nullptr);
    EXPECT_EQ(view.holsteredWeapon, nullptr);
    g_game.playerVehicle = nullptr;
}

// The player's rifle and pistol, each with its own draw and holster sounds; the actor owns them.
class PlayerWeaponSounds : public PlayerSoundFrames {
protected:
    void SetUp() override
    {
        PlayerSoundFrames::SetUp();
        for (const char* name : {"rifle_draw", "rifle_holster", "pistol_draw", "pistol_holster"})
            ASSERT_TRUE(WriteWave(std::string("sound/") + name + ".wav", WaveShape{4410}));
        m_rifle = Arm(0, WEAPON_SLOT_PRIMARY, "rifle");
        m_pistol = Arm(1, WEAPON_SLOT_SECONDARY, "pistol");
        // The first frame takes the primary weapon in hand, with nothing before it.
        ASSERT_TRUE(m_player.SelectWeaponKind(WEAPON_SLOT_PRIMARY));
        m_player.firstUpdateDone = true;
    }
    Weapon* Arm(int slot, u32_t kind, const std::string& name)
    {
        Weapon* weapon = new Weapon();
        weapon->slotType = kind;
        auto* table = new SoundSetTable(name.c_str());
        for (const char* property : {"switch_to", "switch_from"}) {
            auto* set = new SoundSet();
            set->Add(Flat((name + (property == std::string("switch_to") ? "_draw" : "_holster")).c_str()), 0);
            table->AddSet(property, set);
        }
        weapon->sound->SetSoundTable(table);
        m_player.weapons[slot] = weapon;
        m_player.weaponOwned[slot] = true;
        ++m_player.weaponCount;
        return weapon;
    }
    // The first-person view's request for the property, heard at the frame's end.
    static std::string RequestHeard(s32_t property)
    {
        g_sound.playerRequests.request[property] = 1;
        return FrameHeard(0);
    }

    Weapon* m_rifle = nullptr;
    Weapon* m_pistol = nullptr;
};

TEST_F(PlayerWeaponSounds, TheWeaponInHandAndTheOnePutAwayAtASwitchSoundTheirOwnSounds)
{
    EXPECT_EQ(RequestHeard(SOUND_SWITCH_TO), "rifle_draw.wav");
    EXPECT_EQ(RequestHeard(SOUND_SWITCH_FROM), "") << "nothing was put away before the first weapon";

    ASSERT_TRUE(m_player.SelectWeaponKind(WEAPON_SLOT_SECONDARY));
    EXPECT_EQ(RequestHeard(SOUND_SWITCH_FROM), "rifle_holster.wav");
    EXPECT_EQ(RequestHeard(SOUND_SWITCH_TO), "pistol_draw.wav");
    EXPECT_EQ(GamePlayerSoundView().currentWeapon, m_pistol);
    EXPECT_EQ(GamePlayerSoundView().holsteredWeapon, m_rifle);

    ASSERT_TRUE(m_player.SelectWeaponKind(WEAPON_SLOT_PRIMARY));
    EXPECT_EQ(RequestHeard(SOUND_SWITCH_FROM), "pistol_holster.wav");
    EXPECT_EQ(RequestHeard(SOUND_SWITCH_TO), "rifle_draw.wav");

    // A slot without a weapon: nothing in hand, nothing to sound.
    m_player.selectedSlot = 3;
    EXPECT_EQ(RequestHeard(SOUND_SWITCH_TO), "");
    EXPECT_EQ(GamePlayerSoundView().currentWeapon, nullptr);
}

}  // namespace
