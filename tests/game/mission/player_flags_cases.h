// The player's flags and control input that a mission start, a restart and a savegame loaded in the
// mission reset: set to their far side, with the view from above open or not, then checked back at a
// mission start's values.
#pragma once
#include <gtest/gtest.h>

#include "ai/envelopes/envelope.h"
#include "core/frame_view.h"
#include "core/input/actions.h"
#include "core/input/input.h"
#include "game/game_cvars.h"
#include "game/game_state.h"
#include "game/player/player_control_state.h"
#include "game/player/player_foot_control.h"
#include "game/view/game_view.h"
#include "game/view/player_view.h"
#include "game/view/satellite_view.h"
#include "game/view/view_keys.h"
#include "map/map_cvars.h"
#include "render/draw2d/hud_input.h"
#include "scene/views/first_person_view.h"

struct PlayerFlagsCase {
    const char* name;
    bool fromAbove;
    bool parachute;  // gb_pradropstart
};

inline constexpr PlayerFlagsCase kPlayerFlagsCases[] = {
    {"first person", false, false},
    {"first person, parachute", false, true},
    {"view from above", true, false},
    {"view from above, parachute", true, true},
};

// An object in use as a pick leaves it: an envelope bound to no object, which the resets may look at
// (a restart clears its object's highlights) and must then forget.
inline Envelope* ObjectInUseStandIn()
{
    static Envelope* const envelope = new Envelope();
    return envelope;
}

// Every flag set as a run leaves it: night vision on with N (the weapon lowered), the binocular up at
// its last step, dead, in third person, the parachute descent the other way round from
// gb_pradropstart, the map (M) and the objectives (TAB) open, an object in use with a use pending,
// its target selection and a use click under way, and the move keys still gliding; then, for
// the cases from above, V opens the view (night vision was on before it) with a soldier selected and
// the order panel up. The map allows night vision.
inline void SetEveryPlayerFlag(const PlayerFlagsCase& c)
{
    const auto press = [](u8_t action, void (*step)()) {
        g_input.actionReleased[action] = INPUT_STATE_DOWN;
        step();
        g_input.actionReleased[action] = 0;
    };
    HudFlags& flags = g_hudInput.flags;
    mb_nightvision.SetBool(true);
    SetNightVision(false);
    press(ACTION_NIGHTVISION, NightVisionKeyUpdate);
    ASSERT_EQ(flags.nightVision, 1);
    ASSERT_EQ(flags.quickMode, 1);
    flags.binocularView = 1;
    g_game.binocularStep = 2;
    GameSetFieldOfView(kBinocularSteps[2] * 3.14159265f / 180.0f);
    g_frameView.sound.playerDead = true;
    gbthirdperson.SetBool(true);
    gb_pradropstart.SetBool(c.parachute);
    g_playerFoot.parachuteDescent = c.parachute ? 0 : 1;
    flags.layer3 = flags.objectivesShown = 0;
    press(ACTION_MAP, MapKeyUpdate);
    press(ACTION_OBJECTIVES, ObjectivesKeyUpdate);
    ASSERT_EQ(flags.layer3, 1) << "the map is open";
    ASSERT_EQ(flags.objectivesShown, 1) << "the objectives are shown";
    g_playerControl.objectInUse = ObjectInUseStandIn();
    g_playerControl.usePending = 1;
    g_playerControl.pendingTargetMode = 2;
    g_playerControl.useClick = 1;
    for (float& momentum : g_playerFoot.momentum)
        momentum = 1.0f;
    if (c.fromAbove) {
        press(ACTION_SATCAM, SatelliteKeyUpdate);
        ASSERT_EQ(g_game.satelliteView, 1);
        g_satelliteView.soldierSelected = 1;
        flags.layer9 = 1;
    }
}

// Alive, in first person, without the view from above (its night vision off with the rest, not put
// back), the binocular (back at its first step and the normal field of view), night vision or the
// lowered weapon, the map or the objectives, and a parachute descent exactly when gb_pradropstart asks
// for one; no object in use, no use pending or click under way, and no glide left on the move keys.
inline void ExpectEveryPlayerFlagReset(const PlayerFlagsCase& c)
{
    const HudFlags& flags = g_hudInput.flags;
    EXPECT_FALSE(g_frameView.sound.playerDead);
    EXPECT_FALSE(gbthirdperson.Bool());
    EXPECT_EQ(g_game.satelliteView, 0);
    EXPECT_FALSE(g_frameView.zoomView);
    EXPECT_EQ(g_satelliteView.soldierSelected, 0);
    EXPECT_EQ(flags.layer9, 0) << "no order panel";
    EXPECT_EQ(flags.binocularView, 0);
    EXPECT_EQ(g_game.binocularStep, 0);
    EXPECT_FLOAT_EQ(GameGetFieldOfView(), kNormalFieldOfView);
    EXPECT_EQ(flags.nightVision, 0);
    EXPECT_FALSE(g_firstPersonControl.nightVision) << "the weapon's view is not green either";
    EXPECT_EQ(flags.quickMode, 0) << "the weapon is raised";
    EXPECT_EQ(g_playerFoot.parachuteDescent, c.parachute ? 1 : 0);
    EXPECT_EQ(flags.layer3, 0) << "the map is closed";
    EXPECT_EQ(flags.objectivesShown, 0) << "the objectives are hidden";
    EXPECT_EQ(g_playerControl.objectInUse, nullptr) << "no object in use";
    EXPECT_EQ(g_playerControl.pendingTargetMode, -1) << "no target selection asked for";
    EXPECT_EQ(g_playerControl.usePending, 0);
    EXPECT_EQ(g_playerControl.useClick, 0);
    for (float momentum : g_playerFoot.momentum)
        EXPECT_EQ(momentum, 0.0f);
}
