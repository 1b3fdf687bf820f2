// The game's pointers into the mission's envelopes and objects let go of what is retired or deleted, on
// the roads that take or free it in the middle of a mission: a rifle lying on the ground, picked by the
// player (too far to use), is taken by another soldier, its envelope retired at once or, while a
// handler's event runs, kept until the event is over; a soldier, the jeep and weapons deleted. Two
// sample soldiers and the sample jeep on the flat test land.
#include <gtest/gtest.h>

#include "actors/actor.h"
#include "actors/weapons/weapon.h"
#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_retire.h"
#include "ai/soldier/ai_events.h"
#include "core/frame_view.h"
#include "game/game_state.h"
#include "game/player/command_keys.h"
#include "game/player/command_menu.h"
#include "game/player/cursor_pick.h"
#include "game/player/object_use.h"
#include "game/player/player_control_state.h"
#include "game/view/satellite_view.h"
#include "render/camera.h"
#include "render/draw2d/hud_input.h"
#include "scene/views/first_person_view.h"
#include "tests/actors/vehicles/vehicle_test_support.h"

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

}  // namespace
