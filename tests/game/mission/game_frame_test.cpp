// The game frame on the render core's test window, without a map: the clock it measures, the map-name
// caption it shows late, the colour it clears to, what an open screen holds back (the world, the
// player's control, the message lines) and what it never does (the plug-ins' frame event), and a lost
// device. The clock is the test clock; the world holds an object that counts its updates, the
// envelope table an envelope that counts its OnFrame events, the game test plug-in the frame events,
// and the satellite view stands for the player's control (its first run fixes its pan speed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "actors/actor.h"
#include "actors/actor_cvars.h"
#include "actors/ai_entity.h"
#include "actors/vehicles/vehicle.h"
#include "ai/soldier/ai_interface.h"
#include "ai/soldier/ai_state.h"
#include "ai/envelopes/envelope.h"
#include "ai/rules/script_events.h"
#include "ai/rules/time_events.h"
#include "core/console/console.h"
#include "core/frame_view.h"
#include "core/plugins/plugin_host.h"
#include "core/sound/sound_system.h"
#include "game/mission/code_signal.h"
#include "game/view/external_camera.h"
#include "game/player/player_control.h"
#include "game/game_cvars.h"
#include "game/mission/game_flow.h"
#include "game/mission/game_frame.h"
#include "game/mission/objectives.h"
#include "game/game_state.h"
#include "game/game_test_hooks.h"
#include "game/view/player_view.h"
#include "game/view/satellite_view.h"
#include "gui/screens/gui.h"
#include "map/registry/world_registry.h"
#include "platform/test_clock.h"
#include "render/camera.h"
#include "render/render_cvars.h"
#include "scene/passes/frame_state.h"
#include "scene/passes/scene_passes.h"
#include "scene/scene_state.h"
#include "support/keep_var.h"
#include "support/render_test_support.h"
#include "tests/plugins/game_plugin/game_plugin_state.h"
#include "world/objects/dynamic_object.h"
#include "support/subtitle_layer.h"
#include "support/test_paths.h"

namespace {

constexpr DWORD kStart = 50000;

class CountingObject : public DynamicObject {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

class FrameEnvelope : public DOEnvelope {
public:
    void FireEvent(ScriptObject*, s32_t eventIndex) override { frames += eventIndex == ENVELOPE_EVENT_ON_FRAME; }
    void StoreObjectPose() override { poses.push_back("store"); }
    void ApplyObjectPose() override { poses.push_back("apply"); }
    void RestoreObjectPose() override { poses.push_back("restore"); }
    int frames = 0;
    std::vector<std::string> poses;
};

std::vector<DWORD> g_sleeps;

void RecordSleep(DWORD now)
{
    g_sleeps.push_back(now);
}

class GameFrame : public render_test::RenderCore {
protected:
    // The caption and the record show only with their layers loaded.
    const TextLayersScope m_textLayers{true};

    void SetUp() override
    {
        RenderCore::SetUp();
        PlatformTestClockStart(kStart);
        g_sleeps.clear();
        g_game.frameClock = kStart;
        g_game.frameCounter = 0;
        g_frameView.gameTime = 0.0f;
        g_frameView.screenOpen = false;
        g_gui = GuiState();
        RegisterHostInterface(g_pluginHost);
        PluginRecord* record = g_pluginHost.LoadPluginFile(TestPluginDir().c_str(), "game_test.plg");
        ASSERT_NE(record, nullptr);
        auto get = reinterpret_cast<GamePluginStateFn>(
            GetProcAddress(static_cast<HMODULE>(record->Module()), "GamePluginGetState"));
        ASSERT_NE(get, nullptr);
        m_plugin = get();
        *m_plugin = GamePluginState();
        ASSERT_TRUE(DynObjectAdd(&m_object));
        g_ai.envelopes[0] = &m_envelope;
    }
    void TearDown() override
    {
        SwitchFromExternalCamera();
        g_ai.envelopes[0] = nullptr;
        DynObjectRemove(&m_object);
        g_pluginHost.Clear();
        g_frameView.currentGameMod = nullptr;
        g_game.satelliteView = 0;
        g_satelliteView = SatelliteViewState();
        g_frameView.screenOpen = false;
        g_frameView.gameTime = 0.0f;
        g_frameView.frameTime = 0.001f;
        g_game.frameClock = 0;
        g_game.frameCounter = 0;
        g_gui = GuiState();
        rbwireframe.SetBool(false);
        gbgameconsole.SetBool(true);
        if (ConIsReady())
            ConShutdown();
        PlatformTestClockOnSleep(nullptr);
        PlatformTestClockStop();
        RenderCore::TearDown();
    }

    // One frame, `ms` after the last.
    void Frame(DWORD ms)
    {
        PlatformTestClockAdvance(ms);
        GameUpdateFrame(false);
    }

    CountingObject m_object;
    FrameEnvelope m_envelope;
    GamePluginState* m_plugin = nullptr;
};

// The frame's seconds follow the tick count and stay within 0.001..0.1; a clamped frame does not
// carry over, the next one measures from the real time again.
TEST_F(GameFrame, TheFrameTimeIsTheTickGapHeldToItsBounds)
{
    struct Step {
        DWORD gap;
        float frameTime;
    };
    const Step steps[] = {{2000, 0.1f}, {20, 0.02f}, {0, 0.001f}, {50, 0.05f}, {150, 0.1f}, {1, 0.001f}};
    DWORD since = 0;
    for (const Step& step : steps) {
        since += step.gap;
        Frame(step.gap);
        EXPECT_NEAR(g_frameView.frameTime, step.frameTime, 1e-6f) << "after a gap of " << step.gap << " ms";
        EXPECT_NEAR(g_frameView.gameTime, float(since) * 0.001f, 1e-6f);
    }
}

// Armed at the mission start and stamped when the main loop starts, the caption comes up in the
// first frame past 5 s, for 10 s, and never again.
TEST_F(GameFrame, TheMapCaptionShowsOnce5SecondsAfterTheMainLoopStartsFor10Seconds)
{
    GameFrameMessagesReset();
    GameFrameStampCaption();
    for (int i = 0; i < 50; ++i)
        Frame(100);
    EXPECT_EQ(g_gui.captionSlot.shown, 0) << "at 5000 ms";
    Frame(100);
    ASSERT_EQ(g_gui.captionSlot.shown, 1);
    EXPECT_EQ(g_gui.captionSlot.start, kStart + 5100);
    EXPECT_EQ(g_gui.captionSlot.duration, 10000u);
    for (int i = 0; i < 300; ++i)
        Frame(100);
    EXPECT_EQ(g_gui.captionSlot.start, kStart + 5100);
    EXPECT_EQ(g_gui.captionDue, 0);
}

// A record a script armed shows 5 s later, for the time it was given.
// The coded messages' countdown steps beside the death check, before the timed events of the same
// frame: the event sees the count already lowered.
TEST_F(GameFrame, TheCountdownStepsBeforeTheTimedEvents)
{
    ScriptCreateEventList();
    ScriptEvent* tick = ScriptGlobalEventList()->Add("tick");
    ASSERT_NE(tick, nullptr);
    static s32_t seenCount;
    seenCount = -1;
    ScriptEventWaiter waiter;
    waiter.callback = [](void*) { seenCount = g_codeCountdowns[0].count; };
    tick->Subscribe(&waiter);
    TimeEventList::Create();
    ASSERT_TRUE(TimeEventList::Instance()->Parse("TimeEvent { StartTime 500 Times 1 Event tick }"));
    GameCodeReset();
    g_codeCountdowns[0] = {kStart, kStart, CODE_COUNTDOWN_START};
    Frame(1000);
    EXPECT_EQ(g_codeCountdowns[0].count, CODE_COUNTDOWN_START - 1);
    EXPECT_EQ(seenCount, CODE_COUNTDOWN_START - 1);
    GameCodeReset();
    TimeEventList::Destroy();
    ScriptDestroyEventList();
}

TEST_F(GameFrame, AnArmedRecordShowsAfter5Seconds)
{
    g_gui.recordDue = 1;
    g_gui.recordStamp = kStart;
    g_gui.recordDuration = 3000;
    Frame(4000);
    EXPECT_EQ(g_gui.recordSlot.shown, 0);
    Frame(1500);
    ASSERT_EQ(g_gui.recordSlot.shown, 1);
    EXPECT_EQ(g_gui.recordSlot.duration, 3000u);
    EXPECT_EQ(g_gui.recordDue, 0);
}

// Without sky faces the frame clears to white; in wire frame to black.
TEST_F(GameFrame, TheFrameClearsWhiteOrBlackInWireFrame)
{
    struct Case {
        bool wireframe;
        DWORD colour;
    };
    for (const Case c : {Case{false, 0xFFFFFFFFu}, Case{true, 0xFF000000u}, Case{false, 0xFFFFFFFFu}}) {
        rbwireframe.SetBool(c.wireframe);
        Frame(20);
        const render_test::Pixels pixels = render_test::ReadBackBuffer(Device());
        ASSERT_EQ(pixels.width, UINT(kWidth));
        EXPECT_TRUE(render_test::ColourNear(pixels.At(kWidth / 2, kHeight / 2), c.colour))
            << "wireframe " << c.wireframe;
        EXPECT_TRUE(render_test::ColourNear(pixels.At(0, 0), c.colour)) << "wireframe " << c.wireframe;
    }
}

// What an open screen holds back, with and without a game mode that keeps the world running.
TEST_F(GameFrame, AnOpenScreenHoldsThePlayerAndTheWorldUnlessAGameModeKeepsRunning)
{
    struct Case {
        const char* name;
        bool screenOpen;
        bool keepRunning;  // a game mode runs; its keep-running flag
        bool worldMoves;
        bool playerControls;
        bool messageLines;
        bool onFrame;
    };
    const Case cases[] = {
        {"playing", false, false, true, true, true, true},
        {"a screen open", true, false, false, false, false, false},
        {"a keep-running mode under a screen", true, true, true, false, false, true},
        {"a keep-running mode without a screen", false, true, true, true, true, true},
    };
    ConStartup();
    ConSetCurrent(-1);
    ConPrint(CON_MESSAGE_CONSOLE, "a message line\n");
    GameMod mode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_frameView.screenOpen = c.screenOpen;
        mode.ownScreens = c.keepRunning ? 1 : 0;
        g_frameView.currentGameMod = c.keepRunning ? &mode : nullptr;
        g_game.satelliteView = 1;
        g_satelliteView = SatelliteViewState();
        const int updates = m_object.updates, onFrames = m_envelope.frames, pluginFrames = m_plugin->frames;
        const u32_t counter = g_game.frameCounter;

        // The message lines are the draws the frame adds with them on.
        gbgameconsole.SetBool(false);
        D3D8TestClearCallCounts(Device());
        Frame(20);
        const UINT without = Counts().drawPrimitive + Counts().drawIndexedPrimitive;
        gbgameconsole.SetBool(true);
        D3D8TestClearCallCounts(Device());
        Frame(20);
        const UINT with = Counts().drawPrimitive + Counts().drawIndexedPrimitive;

        EXPECT_EQ(m_object.updates - updates, c.worldMoves ? 2 : 0);
        EXPECT_EQ(g_satelliteView.panSpeedSet, c.playerControls ? 1 : 0);
        EXPECT_EQ(with > without, c.messageLines) << with << " draws with, " << without << " without";
        EXPECT_EQ(m_envelope.frames - onFrames, c.onFrame ? 2 : 0);
        // Always: the plug-ins' frame event, the drawing and the count of drawn frames.
        EXPECT_EQ(m_plugin->frames - pluginFrames, 2);
        EXPECT_EQ(Counts().present, 0u) << "the first frame is not presented";
        EXPECT_EQ(g_game.frameCounter - counter, 2u);
    }
}

// Each satellite-view frame refreshes the stored poses of the enveloped objects, at most every
// 1500 ms; with the scan on, the view is drawn with the stored poses and the live ones come back
// after the drawing.
TEST_F(GameFrame, TheSatelliteViewRefreshesItsPosesAndTheScanDrawsThem)
{
    KeepVar scan(gb_satcamscan);
    g_game.satelliteView = 1;
    EnvelopesPoseStoreReset();
    using Calls = std::vector<std::string>;
    struct Step {
        DWORD gap;
        bool scan;
        Calls poses;
    };
    const Step steps[] = {
        {20, false, {"store"}},
        {1000, false, {}},
        {20, true, {"apply", "restore"}},
        {600, true, {"store", "apply", "restore"}},
    };
    for (const Step& step : steps) {
        gb_satcamscan.SetBool(step.scan);
        m_envelope.poses.clear();
        Frame(step.gap);
        EXPECT_EQ(m_envelope.poses, step.poses) << step.gap << (step.scan ? " ms, scanning" : " ms");
    }
    EnvelopesPoseStoreReset();
}

// With gbdebuginfo on, the frame labels the objects in view (here from the satellite camera right
// above the world's one object) with their position and name.
TEST_F(GameFrame, TheDebugInfoLabelsTheObjectsInView)
{
    KeepVar debug(gbdebuginfo);
    g_game.satelliteView = 1;
    m_object.name.Assign("crate");
    UINT draws[2] = {};
    for (bool on : {false, true}) {
        gbdebuginfo.SetBool(on);
        D3D8TestClearCallCounts(Device());
        Frame(20);
        draws[on ? 1 : 0] = Counts().drawPrimitive + Counts().drawIndexedPrimitive;
    }
    EXPECT_GT(draws[1], draws[0]);
}

// A lost device: the world still moves and the plug-ins hear of the frame, but after the frame
// begin's own 20 ms the frame sleeps 100 ms and draws nothing: no OnFrame, the counter stays.
TEST_F(GameFrame, ALostDeviceSleeps100MsAndSkipsTheDrawnFrame)
{
    Frame(20);
    const u32_t counter = g_game.frameCounter;
    const int updates = m_object.updates, onFrames = m_envelope.frames, pluginFrames = m_plugin->frames;
    D3D8TestSetCooperativeLevel(Device(), D3DERR_DEVICELOST);
    D3D8TestClearCallCounts(Device());
    PlatformTestClockAdvance(20);
    PlatformTestClockOnSleep(RecordSleep);
    const DWORD begin = GetTickCount();
    GameUpdateFrame(true);
    // (Sleeps of no time may come before: they leave the clock as it was.)
    ASSERT_GE(g_sleeps.size(), 2u);
    EXPECT_EQ(std::vector<DWORD>(g_sleeps.end() - 2, g_sleeps.end()), (std::vector<DWORD>{begin + 20, begin + 120}));
    EXPECT_EQ(GetTickCount(), begin + 120);
    EXPECT_EQ(Counts().beginScene, 0u);
    EXPECT_EQ(Counts().present, 0u);
    EXPECT_EQ(g_game.frameCounter, counter);
    EXPECT_EQ(m_envelope.frames, onFrames);
    EXPECT_EQ(m_object.updates, updates + 1);
    EXPECT_EQ(m_plugin->frames, pluginFrames + 1);
    D3D8TestSetCooperativeLevel(Device(), D3D_OK);
}

// A mission script's external camera replaces the whole frame: its own clock (held to 0.001..0.1, the
// unclamped time kept), a presented frame each call, and nothing of the game: no object update, no
// plug-in frame event, no OnFrame, no player control.
TEST_F(GameFrame, TheExternalCameraFrameKeepsTheClockAndRunsNoSimulation)
{
    SwitchToExternalCamera();
    g_game.satelliteView = 1;
    struct Step {
        DWORD gap;
        float frameTime;
    };
    const Step steps[] = {{2000, 0.1f}, {20, 0.02f}, {0, 0.001f}, {150, 0.1f}};
    DWORD since = 0;
    const int updates = m_object.updates, onFrames = m_envelope.frames, pluginFrames = m_plugin->frames;
    D3D8TestClearCallCounts(Device());
    for (const Step& step : steps) {
        since += step.gap;
        PlatformTestClockAdvance(step.gap);
        GameUpdateFrame(false);
        EXPECT_NEAR(g_frameView.frameTime, step.frameTime, 1e-6f) << "after a gap of " << step.gap << " ms";
        EXPECT_NEAR(g_frameView.gameTime, float(since) * 0.001f, 1e-6f);
    }
    EXPECT_EQ(m_object.updates, updates);
    EXPECT_EQ(m_envelope.frames, onFrames);
    EXPECT_EQ(m_plugin->frames, pluginFrames);
    EXPECT_EQ(g_satelliteView.panSpeedSet, 0);
    EXPECT_EQ(Counts().present, 4u) << "every external frame is presented";

    // Switched back, the game frame runs again.
    SwitchFromExternalCamera();
    Frame(20);
    EXPECT_EQ(m_object.updates, updates + 1);
    EXPECT_EQ(m_plugin->frames, pluginFrames + 1);
}

// A script that switches the external camera on during the simulation (a timed event, the mission
// camera's list) has the shot begin in that same frame: its picture is the external camera's, and no
// HUD layer of the player's view is drawn over it.
TEST_F(GameFrame, TheFrameThatSwitchesTheExternalCameraOnDrawsTheShotWithoutTheHud)
{
    static std::vector<ScenePass> passes;
    static int externalPictures;
    passes.clear();
    externalPictures = 0;
    const GameTestHooks before = GameGetTestHooks();
    GameTestHooks hooks = before;
    hooks.simulated = [] { SwitchToExternalCamera(); };
    hooks.externalDrawn = [] { ++externalPictures; };
    GameSetTestHooks(hooks);
    ScenePassSetTracer([](ScenePass pass) { passes.push_back(pass); });
    const int updates = m_object.updates;
    D3D8TestClearCallCounts(Device());
    Frame(20);
    ScenePassSetTracer(nullptr);
    GameSetTestHooks(before);
    SwitchFromExternalCamera();
    EXPECT_EQ(m_object.updates, updates + 1) << "the frame simulated before the switch";
    EXPECT_EQ(externalPictures, 1);
    EXPECT_EQ(Counts().present, 1u);
    for (ScenePass pass : passes) {
        EXPECT_NE(pass, SCENE_PASS_HUD_LAYERS) << "the HUD over the shot";
        EXPECT_NE(pass, SCENE_PASS_HUD_LAYERS_EXTERNAL) << "the HUD over the shot";
    }
}

// The player's sound view is written by the game frame itself, whichever road it takes: the steps his
// body showed in a frame that simulated, standing in one that did not (a script's camera shot, a
// screen holding the game), or the steps of the last simulated frame would go on at their pace.
// Seated in a vehicle, the frame holds the music and the ambient sounds; out of the seat it lets go.
TEST_F(GameFrame, TheFrameWritesThePlayersStepsAndSeatForHisSoundsAsItRan)
{
    AIInterface* ai = new AIInterface();
    Actor* player = ai->body;
    ai->entity->health = 100.0f;  // alive: the frame's death check leaves him be
    Vehicle jeep;
    const GameTestHooks before = GameGetTestHooks();
    struct Case {
        const char* road;
        bool externalCamera, screenOpen, keepRunning, switchesCameraOn, seated;
        s32_t heard;  // the motion state the sounds read
    };
    const Case cases[] = {
        {"walking", false, false, false, false, false, ACTOR_MOVE_WALK},
        {"walking into a script's camera shot", true, false, false, false, false, ACTOR_MOVE_IDLE},
        {"walking as the frame's script switches the camera on", false, false, false, true, false, ACTOR_MOVE_WALK},
        {"walking when the in-game menu opened", false, true, false, false, false, ACTOR_MOVE_IDLE},
        {"walking under a screen of a mode that keeps running", false, true, true, false, false, ACTOR_MOVE_WALK},
        {"seated", false, false, false, false, true, ACTOR_MOVE_WALK},
        {"seated in a script's camera shot", true, false, false, false, true, ACTOR_MOVE_IDLE},
        {"seated when the in-game menu opened", false, true, false, false, true, ACTOR_MOVE_IDLE},
    };
    GameMod mode;
    mode.ownScreens = 1;
    g_game.satelliteView = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        g_frameView.player = player;
        player->shownMode = ACTOR_MOVE_WALK;  // as the last animation step left him
        g_game.playerVehicle = c.seated ? &jeep : nullptr;
        g_frameView.screenOpen = c.screenOpen;
        g_frameView.currentGameMod = c.keepRunning ? &mode : nullptr;
        if (c.externalCamera)
            SwitchToExternalCamera();
        GameTestHooks hooks = before;
        if (c.switchesCameraOn)
            hooks.simulated = [] { SwitchToExternalCamera(); };
        GameSetTestHooks(hooks);
        g_frameView.sound.motionState = -2;  // written by no one yet
        g_sound.heldForSeat = !c.seated;
        Frame(20);
        GameSetTestHooks(before);
        SwitchFromExternalCamera();
        EXPECT_EQ(GamePlayerSoundView().motionState, c.heard)
            << "walk " << ACTOR_MOVE_WALK << ", stand " << ACTOR_MOVE_IDLE;
        EXPECT_EQ(GamePlayerSoundView().currentVehicle, c.seated ? &jeep : nullptr);
        EXPECT_EQ(g_sound.heldForSeat, c.seated) << "the music and the ambient sounds held for the seat";
    }
    g_frameView.player = nullptr;
    g_game.playerVehicle = nullptr;
    g_frameView.screenOpen = false;
    g_frameView.currentGameMod = nullptr;
    g_sound.heldForSeat = false;
    GameWritePlayerSoundView(false);
    delete ai->body;
    delete ai;
}

// The camera the frame saves for the HUD's world marks is the player's view where he stands, not one
// at the map's origin: a point ahead of him lands in the middle of the screen, and as he walks back
// the saved eye goes with him. In third person it is the orbit eye 30 units from the point 10 above
// his feet.
TEST_F(GameFrame, TheSavedCameraIsThePlayersViewAndWalksWithHim)
{
    KeepVar third(gbthirdperson);
    const float yaw = 0.7f, pitch = 0.1f;
    g_frameView.yaw = yaw;
    g_frameView.pitch = pitch;
    g_frameView.roll = 0.0f;
    g_frameView.fieldOfView = 1.2f;
    const D3DXVECTOR3 ahead(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    const D3DXVECTOR3 start(300.0f, 20.0f, -150.0f);
    for (const bool thirdPerson : {false, true}) {
        gbthirdperson.SetBool(thirdPerson);
        g_camera.thirdPersonYaw = 0.4f;
        g_camera.thirdPersonPitch = 1.1f;
        for (int step = 0; step < 3; ++step) {
            const D3DXVECTOR3 eye = start - ahead * (40.0f * static_cast<float>(step));  // walking back
            std::copy(&eye.x, &eye.x + 3, g_frameView.viewPos);
            GameSetPlayerPos(&eye.x);
            Frame(20);
            const D3DXVECTOR3 expected =
                thirdPerson ? D3DXVECTOR3(eye.x + 30.0f * std::sin(0.4f), eye.y + 10.0f + 30.0f * std::cos(1.1f),
                                          eye.z + 30.0f * std::cos(0.4f))
                            : eye;
            const std::string where =
                (thirdPerson ? "third person, step " : "first person, step ") + std::to_string(step);
            EXPECT_NEAR(g_savedCamera.position.x, expected.x, 1e-3f) << where;
            EXPECT_NEAR(g_savedCamera.position.y, expected.y, 1e-3f) << where;
            EXPECT_NEAR(g_savedCamera.position.z, expected.z, 1e-3f) << where;
            EXPECT_NEAR(g_savedCamera.eye.x, expected.x, 1e-2f) << where;
            EXPECT_NEAR(g_savedCamera.eye.z, expected.z, 1e-2f) << where;
            if (thirdPerson)
                continue;
            // 100 units ahead of the eye: the middle of the view.
            const D3DXVECTOR3 point = eye + ahead * 100.0f;
            D3DXVECTOR3 clip;
            D3DXMATRIX viewProjection = g_savedCamera.view * g_savedCamera.projection;
            D3DXVec3TransformCoord(&clip, &point, &viewProjection);
            EXPECT_NEAR(clip.x, 0.0f, 1e-3f) << where;
            EXPECT_NEAR(clip.y, 0.0f, 1e-3f) << where;
            EXPECT_GT(clip.z, 0.0f) << where;
        }
    }
    const float origin[3] = {};
    GameSetPlayerPos(origin);
    std::fill(g_frameView.viewPos, g_frameView.viewPos + 3, 0.0f);
    g_frameView.yaw = g_frameView.pitch = 0.0f;
}

// The satellite view's HUD marks are placed and measured from the camera above, not from the
// player's last view: after a frame of his own view far off, a satellite frame saves the camera 5000
// over the view's centre, looking straight down with north at the screen's top.
TEST_F(GameFrame, TheSatelliteFrameSavesTheCameraAboveForTheHudMarks)
{
    const float eye[3] = {300.0f, 20.0f, -150.0f};
    std::copy(eye, eye + 3, g_frameView.viewPos);
    GameSetPlayerPos(eye);
    g_frameView.yaw = 1.5f;
    Frame(20);
    ASSERT_NEAR(g_savedCamera.position.x, eye[0], 1e-3f) << "the player's view first";

    g_game.satelliteView = 1;
    SatelliteViewState& view = g_satelliteView;
    view.minX = view.minZ = -1000.0f;
    view.maxX = view.maxZ = 1000.0f;
    view.centreX = -40.0f;
    view.centreZ = 70.0f;
    view.panSpeedSet = 1;
    view.panSpeed = 0.0f;  // held over its centre whatever the cursor
    Frame(20);
    EXPECT_NEAR(g_savedCamera.position.x, -40.0f, 1e-3f);
    EXPECT_NEAR(g_savedCamera.position.y, 5000.0f, 1e-2f);
    EXPECT_NEAR(g_savedCamera.position.z, 70.0f, 1e-3f);
    EXPECT_EQ(g_savedCamera.yaw, 0.0f) << "the compass: north up";
    const D3DXMATRIX viewProjection = g_savedCamera.view * g_savedCamera.projection;
    const struct {
        D3DXVECTOR3 ground;
        float x, y;  // clip space; the sign where not 0
        const char* what;
    } places[] = {
        {{-40.0f, 0.0f, 70.0f}, 0.0f, 0.0f, "below the camera: the middle"},
        {{-40.0f, 0.0f, 170.0f}, 0.0f, 1.0f, "north: above the middle"},
        {{60.0f, 0.0f, 70.0f}, 1.0f, 0.0f, "east: right of the middle"},
    };
    for (const auto& place : places) {
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &place.ground, &viewProjection);
        for (const auto& [got, want] : {std::pair{clip.x, place.x}, std::pair{clip.y, place.y}}) {
            if (want == 0.0f)
                EXPECT_NEAR(got, 0.0f, 1e-3f) << place.what;
            else
                EXPECT_GT(got * want, 0.01f) << place.what;
        }
    }
    const float origin[3] = {};
    GameSetPlayerPos(origin);
    std::fill(g_frameView.viewPos, g_frameView.viewPos + 3, 0.0f);
    g_frameView.yaw = 0.0f;
}

// The editor's look-at view: the camera looks from the eye at the target, and the visibility pass
// runs from the eye with the angles that look makes.
TEST_F(GameFrame, TheLookAtViewRunsTheVisibilityPassFromTheEyeTowardTheTarget)
{
    constexpr float kPi = 3.1415927f;
    GameSetupLookAtView(1.0f, 2.0f, 3.0f, 11.0f, 12.0f, 3.0f, kPi / 2);
    const ViewCamera& view = g_scene.mainViewCamera;
    EXPECT_FLOAT_EQ(view.position[0], 1.0f);
    EXPECT_FLOAT_EQ(view.position[1], 2.0f);
    EXPECT_FLOAT_EQ(view.position[2], 3.0f);
    EXPECT_NEAR(view.angles[0], kPi / 2, 1e-4f);
    EXPECT_NEAR(view.angles[1], -kPi / 4, 1e-4f);
    EXPECT_FLOAT_EQ(view.fov, kPi / 2);
    g_scene.mainViewCamera = ViewCamera();
}

}  // namespace
