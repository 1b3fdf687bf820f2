// The game's pointers into the mission's envelopes and objects let go of what is retired or deleted, on
// the roads that take or free it in the middle of a mission: a rifle lying on the ground, picked by the
// player (too far to use), is taken by another soldier, its envelope retired at once or, while a
// handler's event runs, kept until the event is over; a soldier, the jeep and weapons deleted. Two
// sample soldiers and the sample jeep on the flat test land. The program's start sets the hooks that
// let them go.
#include <gtest/gtest.h>

#include <optional>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "actors/weapons/weapon.h"
#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_retire.h"
#include "ai/soldier/ai_events.h"
#include "ai/soldier/path_follower.h"
#include "core/frame_view.h"
#include "core/winos.h"
#include "game/game_state.h"
#include "game/object_holders.h"
#include "game/player/command_keys.h"
#include "game/player/command_menu.h"
#include "game/player/cursor_pick.h"
#include "game/player/object_use.h"
#include "game/player/player_control_state.h"
#include "game/view/satellite_view.h"
#include "map/meshes/map_object.h"
#include "render/camera.h"
#include "render/draw2d/hud_input.h"
#include "scene/views/first_person_view.h"
#include "support/temp_dir.h"
#include "tests/actors/vehicles/vehicle_test_support.h"
#include "world/objects/dynamic_object.h"

namespace {

class ObjectHolders : public vehicle_test::FlatLandFixture {
protected:
    void SetUp() override
    {
        FlatLandFixture::SetUp();
        m_alpha = Soldier({0.0f, 0.0f, 0.0f}, "alpha");
        m_bravo = Soldier({20.0f, 0.0f, 0.0f}, "bravo");
        ASSERT_NE(m_alpha->WeaponInHand(), nullptr);
        m_menuSlot = new CMItem;
        g_commandMenu.slots[CM_ITEM_SLOTS - 1] = m_menuSlot;
    }
    void TearDown() override
    {
        g_commandMenu.slots[CM_ITEM_SLOTS - 1] = nullptr;
        delete m_menuSlot;
        g_commandMenu.target = nullptr;
        g_commandMenuCalls = CommandMenuCalls();
        PlayerControlStateReset();
        g_satelliteView.selected = nullptr;
        g_satelliteView.soldierSelected = 0;
        GameSetPickedObject(nullptr);
        g_frameView.sound = PlayerSoundView();
        g_firstPersonView.previousWeapon = nullptr;
        g_camera.cameraObject = nullptr;
        g_aiEvents = AIEventState();
        FlatLandFixture::TearDown();
    }

    // Alpha's rifle dropped: it lies with an envelope of its own, which every holder of an envelope
    // then points at, as the player's pick through the binocular, the command menu and the satellite
    // view leave them.
    DOEnvelope* DropThePickedRifle()
    {
        m_rifle = m_alpha->WeaponInHand();
        EXPECT_EQ(m_alpha->DropItem(1), m_rifle);
        DOEnvelope* lying = m_rifle ? m_rifle->envelope : nullptr;
        EXPECT_NE(lying, nullptr) << "the dropped rifle lies with an envelope";
        if (!lying)
            return nullptr;
        PlayerControlState& control = g_playerControl;
        control.objectInUse = lying;
        control.usePending = 1;
        control.pendingTargetMode = 2;
        g_commandMenuCalls.startedFor = lying;
        g_commandMenu.target = lying;
        m_menuSlot->owner = lying;
        g_satelliteView.selected = lying;
        g_satelliteView.soldierSelected = 1;
        GameSetPickedObject(lying);
        return lying;
    }

    static void ExpectEveryEnvelopeHolderLetGo()
    {
        EXPECT_EQ(g_playerControl.objectInUse, nullptr) << "the player's object in use";
        EXPECT_EQ(g_playerControl.usePending, 0);
        EXPECT_EQ(g_playerControl.pendingTargetMode, -1);
        EXPECT_EQ(g_commandMenuCalls.startedFor, nullptr) << "the command menu's opening pick";
        EXPECT_EQ(g_commandMenu.target, nullptr) << "the command menu's target";
        EXPECT_EQ(g_commandMenu.slots[CM_ITEM_SLOTS - 1]->owner, nullptr) << "a dynamic item's owner";
        EXPECT_EQ(g_satelliteView.selected, nullptr) << "the satellite view's selection";
        EXPECT_EQ(g_satelliteView.soldierSelected, 0);
        EXPECT_EQ(GamePickedObject(), nullptr) << "the cursor pick's fixed answer";
    }

    Actor* m_alpha = nullptr;
    Actor* m_bravo = nullptr;
    Weapon* m_rifle = nullptr;
    CMItem* m_menuSlot = nullptr;
};

// Bravo takes the rifle the player has in use: its envelope goes at once, and nothing holds it; the
// next frame's object use, the binocular down, drops nothing it cannot reach.
TEST_F(ObjectHolders, ARifleInUseTakenByAnotherSoldierIsLetGoByEveryHolder)
{
    ASSERT_NE(DropThePickedRifle(), nullptr);
    m_bravo->TakeItem(m_rifle);
    ASSERT_EQ(m_rifle->owner, m_bravo);
    ExpectEveryEnvelopeHolderLetGo();
    g_hudInput.flags.binocularView = 0;
    ObjectUseUpdate();
    EXPECT_EQ(g_playerControl.objectInUse, nullptr);
}

// Taken while a handler's event runs (a handler giving the weapon away), the envelope stays until the
// event is over; the holders let it go as it is retired, not only when it is deleted.
TEST_F(ObjectHolders, ARifleInUseTakenDuringAnEventIsLetGoAsItsEnvelopeIsRetired)
{
    DOEnvelope* lying = DropThePickedRifle();
    ASSERT_NE(lying, nullptr);
    {
        const EnvelopeEventScope event;
        m_bravo->TakeItem(m_rifle);
        ASSERT_TRUE(EnvelopeRetired(lying)) << "kept for the event under way";
        ExpectEveryEnvelopeHolderLetGo();
    }
    ExpectEveryEnvelopeHolderLetGo();
}

// A deleted object is let go by every holder of an object, while what points at another object stays:
// the jeep the player drives, the rifle he held (dropped, then freed from the ground), the command
// menu's soldier and the player's body (the last grenade's body left out).
TEST_F(ObjectHolders, ADeletedSoldierJeepOrWeaponIsLetGoByEveryHolder)
{
    Vehicle* jeep = Jeep({50.0f, 0.0f, 50.0f});
    ASSERT_TRUE(DynObjectAdd(jeep));
    Weapon* rifle = m_bravo->WeaponInHand();
    ASSERT_NE(rifle, nullptr);
    Weapon* kept = m_alpha->WeaponInHand();

    // Bravo is the player at the jeep's wheel, whose node carries the camera; his rifle in hand is
    // the one the view shows, alpha's the one being put away. Alpha is the command menu's soldier.
    g_frameView.player = m_bravo;
    g_game.playerVehicle = jeep;
    PlayerSoundView& sound = g_frameView.sound;
    sound.currentVehicle = jeep;
    sound.currentWeapon = rifle;
    sound.holsteredWeapon = kept;
    g_firstPersonView.previousWeapon = rifle;
    g_camera.cameraObject = jeep->root;
    g_commandMenuCalls.target = m_alpha;
    m_menuSlot->view.target = m_alpha;
    g_aiEvents.last.source = jeep;
    g_aiEvents.lastGrenade.leftOut = m_bravo;
    // Alpha was to take bravo's rifle and man it; bravo was to man alpha's.
    m_alpha->ai->takeObject = rifle;
    m_alpha->ai->fixedWeapon = rifle;
    m_bravo->ai->fixedWeapon = kept;

    DynObjectRemove(jeep);
    delete jeep;
    EXPECT_EQ(g_game.playerVehicle, nullptr) << "the player's vehicle";
    EXPECT_EQ(sound.currentVehicle, nullptr) << "the sound view's vehicle";
    EXPECT_EQ(g_camera.cameraObject, nullptr) << "the camera on the jeep's node";
    EXPECT_EQ(g_aiEvents.last.source, nullptr) << "the last AI event's source";

    // Dropped, then freed from the ground.
    ASSERT_EQ(m_bravo->DropItem(1), rifle);
    DynObjectRemove(rifle);
    delete rifle;
    EXPECT_EQ(sound.currentWeapon, nullptr) << "the sound view's weapon in hand";
    EXPECT_EQ(g_firstPersonView.previousWeapon, nullptr) << "the first-person view's last weapon";
    EXPECT_EQ(sound.holsteredWeapon, kept) << "alpha's rifle stays";
    EXPECT_EQ(m_alpha->ai->takeObject, nullptr) << "alpha's AI still means to take the deleted rifle";
    EXPECT_EQ(m_alpha->ai->fixedWeapon, nullptr) << "alpha's AI still means to man the deleted rifle";
    EXPECT_EQ(m_bravo->ai->fixedWeapon, kept) << "bravo's AI means to man alpha's rifle still";

    DynObjectRemove(m_alpha);
    m_alpha->DetachAI();
    delete m_alpha;
    m_alpha = nullptr;
    EXPECT_EQ(g_commandMenuCalls.target, nullptr) << "the command menu's soldier";
    EXPECT_EQ(m_menuSlot->view.target, nullptr) << "the menu item's object";

    DynObjectRemove(m_bravo);
    m_bravo->DetachAI();
    delete m_bravo;
    m_bravo = nullptr;
    EXPECT_EQ(g_aiEvents.lastGrenade.leftOut, nullptr) << "the last grenade's body left out";
}

// Bravo is sent to the lying rifle (a mission script's MoveTo naming it), then given a plain walk
// elsewhere: he walks there, whether the rifle still lies, was taken by alpha while a handler's event
// ran (its envelope retired, kept for the event) or was taken at once (its envelope deleted). His steer
// reads no envelope that is gone and is not drawn back to the rifle.
TEST_F(ObjectHolders, ASoldierSentToALyingRifleWalksWhereAPlainWalkSendsHim)
{
    enum class Rifle { Lies, TakenDuringAnEvent, Taken };
    const struct {
        const char* name;
        Rifle rifle;
    } rows[] = {
        {"the rifle still lies", Rifle::Lies},
        {"alpha took the rifle during an event", Rifle::TakenDuringAnEvent},
        {"alpha took the rifle", Rifle::Taken},
    };
    constexpr u32_t kFrameMs = 20;
    constexpr int kFrames = 25;  // half a second: the followed envelope is planned to every 200 ms
    const Vector3 elsewhere = {20.0f, 0.0f, 300.0f};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (m_alpha->WeaponInHand() == nullptr)
            m_alpha->TakeItem(m_rifle);  // the rifle the row before left lying
        DOEnvelope* lying = DropThePickedRifle();
        ASSERT_NE(lying, nullptr);
        m_bravo->MoveToEnvelope({0.0f, 0.0f, 0.0f}, lying);
        std::optional<EnvelopeEventScope> event;
        if (row.rifle == Rifle::TakenDuringAnEvent)
            event.emplace();
        if (row.rifle != Rifle::Lies) {
            m_alpha->TakeItem(m_rifle);
            ASSERT_EQ(m_rifle->owner, m_alpha);
        }
        m_bravo->MoveTo(elsewhere);
        for (int frame = 0; frame < kFrames; ++frame) {
            PlatformTestClockAdvance(kFrameMs);
            ActorSteer(m_bravo);
        }
        Vector3 goal;
        m_bravo->follower->GetGoal(&goal);
        EXPECT_TRUE(goal.x == elsewhere.x && goal.z == elsewhere.z)
            << "bravo walks to (" << goal.x << ", " << goal.z << "), not where the plain walk sends him ("
            << elsewhere.x << ", " << elsewhere.z << ")";
        Vector3 followed{1.0f, 1.0f, 1.0f};
        m_bravo->follower->TrackEnvelopeGoal(&followed);
        EXPECT_TRUE(followed.x == 0.0f && followed.y == 0.0f && followed.z == 0.0f)
            << "bravo still follows an envelope, at (" << followed.x << ", " << followed.y << ", " << followed.z << ")";
    }
}

// The hooks that let the holders go are set by the program's start, not by a static object: a
// program that links the engine without every object file of it (a benchmark) has them as well. The
// start here fails at once (no archive), past the point that sets them.
class ForgetHooksAtTheStart : public TempDirTest {
protected:
    void TearDown() override
    {
        EnvelopeSetForgetHook(GameForgetEnvelope);
        DynObjectSetForgetHook(GameForgetObject);
        PlayerControlStateReset();
        g_aiEvents = AIEventState();
        TempDirTest::TearDown();
    }
};

TEST_F(ForgetHooksAtTheStart, TheProgramsStartSetsThem)
{
    EnvelopeSetForgetHook(nullptr);
    DynObjectSetForgetHook(nullptr);
    char commandLine[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, SW_SHOW), 1) << "no archive: the start ends";

    DOEnvelope* envelope = new DOEnvelope("crate");
    g_playerControl.objectInUse = envelope;
    delete envelope;
    EXPECT_EQ(g_playerControl.objectInUse, nullptr) << "the envelopes' hook is not set after the start";

    DynamicObject* object = new MapObject();
    g_aiEvents.last.source = object;
    delete object;
    EXPECT_EQ(g_aiEvents.last.source, nullptr) << "the objects' hook is not set after the start";
}

}  // namespace
