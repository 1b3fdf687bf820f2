// The player's hands on the mission, with a real sample soldier as the player: using a crate near
// and far, a click on nothing that cuts the wire in sight between two sample poles, the picked
// soldier's highlight, the command menu's keys, the accept keys (mission timers, or chat texts under
// a chat game mode) and the coded-message keys. Plug-in events are seen by the game test plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ai/envelopes/envelope.h"
#include "ai/envelopes/event_handlers.h"
#include "core/console/console.h"
#include "core/frame_view.h"
#include "core/mission_timers.h"
#include "core/plugins/plugin_host.h"
#include "game/accounts/account_cvars.h"
#include "game/accounts/campaign_chronology.h"
#include "game/mission/code_signal.h"
#include "game/player/command_keys.h"
#include "game/player/command_menu.h"
#include "game/player/cursor_pick.h"
#include "game/mission/game_flow.h"
#include "game/player/object_use.h"
#include "map/map_cvars.h"
#include "map/registry/world_registry.h"
#include "render/camera.h"
#include "support/look_along_z.h"
#include "support/test_paths.h"
#include "tests/game/player/player_weapon_fixture.h"
#include "tests/plugins/game_plugin/game_plugin_state.h"
#include "world/objects/structure.h"
#include "world/wires/wires.h"

namespace {

using player_weapon_test::PlayerWeaponFrames;

// A bound envelope that keeps the events fired at it, and whether the use flag was up meanwhile.
class RecordingEnvelope : public DOEnvelope {
public:
    void FireEvent(ScriptObject* sender, s32_t eventIndex) override
    {
        events.push_back({sender, eventIndex});
        flagDuringEvent = g_playerControl.handlerEventRunning;
        eventObjectDuringEvent = HandlerEventObject();
    }
    std::vector<std::pair<ScriptObject*, s32_t>> events;
    u8_t flagDuringEvent = 0;
    ScriptObject* eventObjectDuringEvent = nullptr;  // what a shared handler's "this" reads
};

class PlayerHands : public PlayerWeaponFrames {
protected:
    void SetUp() override
    {
        PlayerWeaponFrames::SetUp();
        m_withObjectUse = true;
        ConStartup();
        RegisterHostInterface(g_pluginHost);
        PluginRecord* record = g_pluginHost.LoadPluginFile(TestPluginDir().c_str(), "game_test.plg");
        ASSERT_NE(record, nullptr);
        auto get = reinterpret_cast<GamePluginStateFn>(
            GetProcAddress(static_cast<HMODULE>(record->Module()), "GamePluginGetState"));
        ASSERT_NE(get, nullptr);
        m_plugin = get();
        *m_plugin = GamePluginState();
        g_commandMenuCalls = CommandMenuCalls();
        GameCodeReset();
        const float player[3] = {0.0f, 0.0f, 0.0f};
        GameSetPlayerPos(player);
    }
    void TearDown() override
    {
        if (m_cameraMoved)
            g_camera = m_savedCamera;
        GameSetPickedObject(nullptr);
        for (GraphObj* object : m_objects) {
            DynObjectRemove(object);
            delete object;
        }
        ConObjFreeAll();
        ClearTimers();
        g_commandMenuCalls = CommandMenuCalls();
        GameCodeReset();
        g_pluginHost.Clear();
        ConShutdown();
        PlayerWeaponFrames::TearDown();
    }

    // A crate at (x, 0, 0) with its envelope.
    RecordingEnvelope& Crate(float x)
    {
        GraphObj* crate = Placed(new GraphObj, {x, 0.0f, 0.0f});
        crate->useWord = 0x5EED;
        m_envelopes.emplace_back(std::make_unique<RecordingEnvelope>());
        m_envelopes.back()->Attach(crate);
        return *m_envelopes.back();
    }
    GraphObj* Placed(GraphObj* object, Vector3 at)
    {
        object->SetPosition(at);
        EXPECT_TRUE(DynObjectAdd(object));
        m_objects.push_back(object);
        return object;
    }

    // Two sample poles as the mission places them, the wires between them, and the viewer 10 units in
    // front of the middle of an intact wire, looking along +z at it: its span (null when there is none)
    // and the wire's number. The camera is put back at the end of the test.
    ConObjPointSet* WireInSight(s32_t& wire)
    {
        ConObjGroup* power = ConObjCreateGroup("power", "CROSS", "", 0.03f, 0.0f, 1.0f, 8);
        if (!power)
            return nullptr;
        for (Vector3 at : {Vector3{0.0f, 0.0f, 50.0f}, Vector3{80.0f, 10.0f, 70.0f}}) {
            Structure* pole = new Structure;
            pole->needsPlacing = 0;
            ApplyDefFile("object\\structures\\pole.def", pole);
            Placed(pole, at)->placedOnce = 1;
            if (ConObjGroupAppendObject(power, pole) != 1)
                return nullptr;
        }
        ConObjPointSet* span = power->first;
        wire = 0;
        while (wire < MAX_WIRE_POINTS && !span->WireIntact(wire))
            ++wire;
        if (wire >= MAX_WIRE_POINTS)
            return nullptr;
        m_cameraMoved = true;
        m_savedCamera = g_camera;
        const Vector3 a = span->minusPoints[wire], b = span->next->plusPoints[wire];
        LookAlongZFrom({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2 - 10.0f});
        return span;
    }

    // A "fire" click while "quickmode" is held.
    void UseClick() { Frame({ACTION_QUICKMODE}, {ACTION_FIRE}); }
    // The binocular's key tapped, the actions given held: it goes up, or down when it is up.
    void BinocularKey(std::initializer_list<u8_t> held = {}) { Frame(held, {ACTION_BINOCULAR}); }

    // The lines of the message console, oldest first.
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> lines;
        char** slots = ConLines(CON_MESSAGE_CONSOLE);
        for (int i = 0; slots && i < ConLineCapacity(CON_MESSAGE_CONSOLE); ++i) {
            if (slots[i])
                lines.emplace_back(slots[i]);
        }
        return lines;
    }

    // One frame of the command keys with the actions and raw keys given.
    static void KeysFrame(std::initializer_list<u8_t> held, std::initializer_list<u8_t> released,
                          std::initializer_list<u8_t> rawKeys = {})
    {
        player_weapon_test::ClearActions();
        for (u8_t action : held)
            g_input.actionDown[action] = INPUT_STATE_DOWN;
        for (u8_t action : released)
            g_input.actionReleased[action] = INPUT_STATE_DOWN;
        for (u8_t key : rawKeys)
            g_input.keyStates[key] = INPUT_STATE_DOWN;
        CommandMenuKeysUpdate();
        QuickKeysUpdate();
        CodedMessageKeysUpdate();
    }

    GamePluginState* m_plugin = nullptr;
    bool m_cameraMoved = false;
    CameraState m_savedCamera;
    std::vector<GraphObj*> m_objects;
    std::vector<std::unique_ptr<RecordingEnvelope>> m_envelopes;
};

TEST_F(PlayerHands, ACrateFiftyUnitsAwayIsTooFarAndOneAtFortyNineIsUsed)
{
    RecordingEnvelope& far = Crate(50.0f);
    GameSetPickedObject(&far);
    UseClick();
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "Object too far!\n");
    EXPECT_TRUE(far.events.empty());
    EXPECT_EQ(m_plugin->objectUses, 0);
    EXPECT_EQ(g_playerControl.objectInUse, &far);  // it stays in use

    const size_t lines = Messages().size();
    RecordingEnvelope& near = Crate(49.0f);
    GameSetPickedObject(&near);
    DOEnvelope playerEnvelope("Player");
    playerEnvelope.Attach(m_soldier);
    UseClick();
    m_soldier->envelope = nullptr;
    EXPECT_EQ(Messages().size(), lines);
    ASSERT_EQ(near.events.size(), 1u);
    EXPECT_EQ(near.events[0].first, &playerEnvelope);  // on behalf of the player, by its envelope
    EXPECT_EQ(near.events[0].second, kEventOnInteract);
    EXPECT_EQ(near.flagDuringEvent, 1);
    EXPECT_EQ(near.eventObjectDuringEvent, &near);
    EXPECT_EQ(g_playerControl.handlerEventRunning, 0);
    ASSERT_EQ(m_plugin->objectUses, 1);
    EXPECT_EQ(m_plugin->lastUse.envelope, reinterpret_cast<PluginWord>(static_cast<Envelope*>(&near)));
    EXPECT_EQ(m_plugin->lastUse.action, 8u);
    EXPECT_EQ(m_plugin->lastUse.envelopeWord, 0x5EEDu);
    EXPECT_EQ(g_playerControl.objectInUse, nullptr);

    // Without "quickmode", or with the command menu open, a click uses nothing.
    Frame({}, {ACTION_FIRE});
    g_hudInput.flags.commandMenuOpen = 1;
    UseClick();
    g_hudInput.flags.commandMenuOpen = 0;
    EXPECT_EQ(near.events.size(), 1u);
    EXPECT_EQ(m_plugin->objectUses, 1);
}

// At a low frame rate a quick click's release reaches the control a frame after its press, and the
// use key may be up by then: the click pressed with it held is still a use, and the lowered weapon
// fires nothing until the button is up. A click pressed in the use mode stays a use however the
// binocular (raised, lowered, raised again), night vision (which turns the use mode with the
// binocular up) and the use key change while its button is held, and in the frames that see its press
// or its release: the crate is used once and not a round leaves. A click pressed without the use mode
// fires and uses nothing, whatever comes on while it is held.
TEST_F(PlayerHands, AClickPressedInTheUseModeIsAUseHoweverTheKeysChangeWhileItIsHeld)
{
    constexpr u8_t kUse = ACTION_QUICKMODE, kFire = ACTION_FIRE, kNight = ACTION_NIGHTVISION;
    constexpr u8_t kBinocular = ACTION_BINOCULAR;
    KeepVar nightAllowed(mb_nightvision);
    mb_nightvision.SetBool(true);
    RecordingEnvelope& crate = Crate(10.0f);
    GameSetPickedObject(&crate);
    // Night vision turned on or off with its key, the actions given held.
    const auto nightKey = [this](std::initializer_list<u8_t> held = {}) { Frame(held, {kNight}); };
    struct Case {
        const char* name;
        std::function<void()> frames;  // from the press to the release
        size_t uses;
        bool fires;
    };
    const Case cases[] = {
        {"the use key let go with the click, between two frames",
         [this] {
             Frame({kUse, kFire});
             Frame({}, {kUse, kFire});
         },
         1, false},
        {"the use key let go while the button is still held",
         [this] {
             Frame({kUse});
             Frame({kUse, kFire});
             Frame({kFire}, {kUse});
             Frame({kFire});
             Frame({}, {kFire});
         },
         1, false},
        {"a click without the use key",
         [this] {
             Frame({kFire});
             Frame({}, {kFire});
         },
         0, true},
        {"through the binocular, lowered while the button is held",
         [this] {
             BinocularKey();
             Frame({kFire});
             BinocularKey({kFire});
             Frame({kFire});
             Frame({}, {kFire});
         },
         1, false},
        {"through the binocular, lowered and raised again while the button is held",
         [this] {
             BinocularKey();
             Frame({kFire});
             BinocularKey({kFire});
             BinocularKey({kFire});
             Frame({}, {kFire});
         },
         1, false},
        {"through the binocular, lowered in the frame that sees the release",
         [this] {
             BinocularKey();
             Frame({kFire});
             Frame({}, {kFire, kBinocular});
         },
         1, false},
        {"through the binocular, night vision turning the use mode off while the button is held",
         [this, nightKey] {
             nightKey();
             BinocularKey();
             Frame({kFire});
             nightKey({kFire});
             Frame({}, {kFire});
         },
         1, false},
        {"through the binocular, night vision toggled twice, then the binocular lowered while held",
         [this, nightKey] {
             BinocularKey();
             Frame({kFire});
             nightKey({kFire});
             nightKey({kFire});
             BinocularKey({kFire});
             Frame({kFire});
             Frame({}, {kFire});
         },
         1, false},
        {"the use key let go, the binocular raised and lowered while the button is held",
         [this] {
             Frame({kUse, kFire});
             Frame({kFire}, {kUse});
             BinocularKey({kFire});
             BinocularKey({kFire});
             Frame({kFire});
             Frame({}, {kFire});
         },
         1, false},
        {"the use key let go, the binocular raised, the use key pressed and let go, the binocular lowered",
         [this] {
             Frame({kUse, kFire});
             Frame({kFire}, {kUse});
             BinocularKey({kFire});
             Frame({kUse, kFire});
             Frame({kFire}, {kUse});
             BinocularKey({kFire});
             Frame({}, {kFire});
         },
         1, false},
        {"the use key held, the binocular lowered in the frame that sees the press",
         [this] {
             BinocularKey();
             BinocularKey({kUse, kFire});
             Frame({}, {kFire});
         },
         1, false},
        {"the use key let go, the binocular raised in the frame that sees the release",
         [this] {
             Frame({kUse, kFire});
             Frame({kFire}, {kUse});
             Frame({}, {kFire, kBinocular});
         },
         1, false},
        {"a click without the use key, the binocular raised and lowered while the button is held",
         [this] {
             Frame({kFire});
             BinocularKey({kFire});
             BinocularKey({kFire});
             Frame({}, {kFire});
         },
         0, true},
        {"through the binocular with night vision's use mode off, night vision turning it on while held",
         [this, nightKey] {
             nightKey();
             BinocularKey();
             nightKey();
             Frame({kFire});
             nightKey({kFire});
             Frame({}, {kFire});
         },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        crate.events.clear();
        const int before = Unit()->roundsInGun;
        c.frames();
        EXPECT_EQ(crate.events.size(), c.uses);
        EXPECT_EQ(Unit()->roundsInGun < before, c.fires) << "rounds fired: " << before - Unit()->roundsInGun;
        // The binocular down and night vision off again: the use mode goes with the use key.
        if (g_hudInput.flags.binocularView)
            BinocularKey();
        if (g_hudInput.flags.nightVision)
            nightKey();
        Frame({});
        EXPECT_EQ(g_hudInput.flags.quickMode, 0);
        EXPECT_EQ(crate.events.size(), c.uses);
        Unit()->roundsInGun = static_cast<u16_t>(before);
    }
}

// The four events of a click made with the use key (key down, button down, button up, key up) in
// every order and every placement in the gaps between four frames, given to the input as the devices
// or the window messages give them and polled frame by frame: wherever the use key was down when the
// button went down the crate is used once and the rifle fires nothing; wherever it was up the rifle
// fires and nothing is used: one round for a click between two frames (a button held over frames
// fires on, as the rifle's trigger lets it).
TEST_F(PlayerHands, AClickIsAUseExactlyWhenTheUseKeyWasDownAsTheButtonWentDown)
{
    RecordingEnvelope& crate = Crate(10.0f);
    GameSetPickedObject(&crate);
    static const int kUseKey = KeyCodeFromName("DIK_LCONTROL");
    ASSERT_NE(kUseKey, 0);
    g_input.keyMap[kUseKey] = ACTION_QUICKMODE;
    g_input.keyMap[KEY_MOUSE0] = ACTION_FIRE;
    ASSERT_TRUE(Unit()->HasFireMode(kFireModeSingle));
    Unit()->SetFireMode(kFireModeSingle);

    enum Event { kKeyDown, kButtonDown, kButtonUp, kKeyUp };
    const auto give = [](Event event) {
        switch (event) {
            case kKeyDown:
                return KeyDown(kUseKey);
            case kButtonDown:
                return MouseButtonDown(0);
            case kButtonUp:
                return MouseButtonUp(0);
            case kKeyUp:
                return KeyUp(kUseKey);
        }
    };
    constexpr int kGaps = 4;
    std::array<Event, 4> order = {kKeyDown, kKeyUp, kButtonDown, kButtonUp};
    std::sort(order.begin(), order.end());
    int placements = 0;
    do {
        const auto at = [&order](Event event) { return std::find(order.begin(), order.end(), event) - order.begin(); };
        if (at(kKeyDown) > at(kKeyUp) || at(kButtonDown) > at(kButtonUp))
            continue;
        const bool use = at(kKeyDown) < at(kButtonDown) && at(kButtonDown) < at(kKeyUp);
        // The gap of each event in the order, never before the gap of the one before it.
        for (int code = 0; code < kGaps * kGaps * kGaps * kGaps; ++code) {
            int gap[4] = {code % kGaps, code / kGaps % kGaps, code / (kGaps * kGaps) % kGaps,
                          code / (kGaps * kGaps * kGaps)};
            if (gap[0] > gap[1] || gap[1] > gap[2] || gap[2] > gap[3])
                continue;
            ++placements;
            std::string name;
            for (int i = 0; i < 4; ++i)
                name += std::string("KdBdBuKu").substr(2 * order[i], 2) + "@" + std::to_string(gap[i]) + " ";
            SCOPED_TRACE(name);
            crate.events.clear();
            const int before = Unit()->roundsInGun;
            PolledFrame();
            for (int g = 0, next = 0; g < kGaps + 4; ++g) {
                for (; next < 4 && gap[next] == g; ++next)
                    give(order[static_cast<size_t>(next)]);
                PolledFrame();
            }
            EXPECT_EQ(crate.events.size(), use ? 1u : 0u);
            const int rounds = before - Unit()->roundsInGun;
            if (use)
                EXPECT_EQ(rounds, 0);
            else if (gap[at(kButtonDown)] == gap[at(kButtonUp)])
                EXPECT_EQ(rounds, 1);
            else
                EXPECT_GE(rounds, 1);
            EXPECT_EQ(g_hudInput.flags.quickMode, 0);
            Unit()->roundsInGun = static_cast<u16_t>(before);
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(placements, 6 * 35);
    g_input.keyMap[kUseKey] = ACTION_UNBOUND;
    g_input.keyMap[KEY_MOUSE0] = ACTION_UNBOUND;
}

// The raised binocular turns the use mode on and lowers the weapon: a plain click, the use key up,
// acts on what lies under the crosshair as a use click does (a near object used, a soldier at any
// distance picked, nothing: the sight test) and fires nothing. The use mode is the one in force as
// the button goes down: a click pressed before the binocular went up was a shot and uses nothing,
// and with the binocular lowered again a plain click fires.
TEST_F(PlayerHands, APlainClickThroughTheRaisedBinocularActsOnWhatIsUnderTheCrosshair)
{
    constexpr u8_t kFire = ACTION_FIRE;
    RecordingEnvelope& crate = Crate(10.0f);
    AIInterface* otherAi = new AIInterface();
    Actor* other = otherAi->body;
    ApplyDefFile("object\\actors\\soldier.def", other);
    other->SetPosition({500.0f, 0.0f, 0.0f});
    RecordingEnvelope soldier;
    soldier.Attach(other);
    s32_t wire = 0;
    ConObjPointSet* span = WireInSight(wire);
    ASSERT_NE(span, nullptr);
    WireSetCutEnabled(false);

    enum class Target { NearCrate, FarSoldier, Nothing };
    enum class Way {
        ThroughTheBinocular,        // raised with its key, then a plain click
        PressedBeforeRaising,       // the button down, the binocular raised, the button let go
        AfterLoweringTheBinocular,  // raised, lowered again, then a plain click
        // The binocular's key let go before the button went down, both seen by one frame:
        RaisedAsThePressIsSeen,
        LoweredAsThePressIsSeen,
    };
    struct Case {
        const char* name;
        Target target;
        Way way;
        bool acted;
    };
    const Case cases[] = {
        {"the near crate through the binocular", Target::NearCrate, Way::ThroughTheBinocular, true},
        {"the far soldier through the binocular", Target::FarSoldier, Way::ThroughTheBinocular, true},
        {"nothing through the binocular", Target::Nothing, Way::ThroughTheBinocular, true},
        {"the near crate, pressed before raising", Target::NearCrate, Way::PressedBeforeRaising, false},
        {"the far soldier, pressed before raising", Target::FarSoldier, Way::PressedBeforeRaising, false},
        {"nothing, pressed before raising", Target::Nothing, Way::PressedBeforeRaising, false},
        {"the near crate, the binocular lowered", Target::NearCrate, Way::AfterLoweringTheBinocular, false},
        {"the far soldier, the binocular lowered", Target::FarSoldier, Way::AfterLoweringTheBinocular, false},
        {"nothing, the binocular lowered", Target::Nothing, Way::AfterLoweringTheBinocular, false},
        {"the near crate, raised as the press is seen", Target::NearCrate, Way::RaisedAsThePressIsSeen, true},
        {"the far soldier, raised as the press is seen", Target::FarSoldier, Way::RaisedAsThePressIsSeen, true},
        {"the near crate, lowered as the press is seen", Target::NearCrate, Way::LoweredAsThePressIsSeen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSetPickedObject(c.target == Target::NearCrate    ? static_cast<Envelope*>(&crate)
                            : c.target == Target::FarSoldier ? static_cast<Envelope*>(&soldier)
                                                             : nullptr);
        crate.events.clear();
        ConObjClearSightedWire();
        const int before = Unit()->roundsInGun;
        switch (c.way) {
            case Way::ThroughTheBinocular:
                BinocularKey();
                ASSERT_EQ(g_hudInput.flags.binocularView, 1);
                Frame({kFire});
                Frame({}, {kFire});
                break;
            case Way::PressedBeforeRaising:
                Frame({kFire});
                BinocularKey({kFire});
                ASSERT_EQ(g_hudInput.flags.binocularView, 1);
                Frame({}, {kFire});
                break;
            case Way::AfterLoweringTheBinocular:
                BinocularKey();
                BinocularKey();
                ASSERT_EQ(g_hudInput.flags.binocularView, 0);
                Frame({kFire});
                Frame({}, {kFire});
                break;
            case Way::RaisedAsThePressIsSeen:
                BinocularKey({kFire});
                ASSERT_EQ(g_hudInput.flags.binocularView, 1);
                Frame({}, {kFire});
                break;
            case Way::LoweredAsThePressIsSeen:
                BinocularKey();
                BinocularKey({kFire});
                ASSERT_EQ(g_hudInput.flags.binocularView, 0);
                Frame({}, {kFire});
                break;
        }
        const bool acted = c.target == Target::NearCrate    ? crate.events.size() == 1
                           : c.target == Target::FarSoldier ? other->pickedHighlight == 1
                                                            : WireGetSighted().pointSet == span;
        EXPECT_EQ(acted, c.acted);
        EXPECT_EQ(Unit()->roundsInGun < before, !c.acted) << "rounds fired";
        if (c.target == Target::FarSoldier) {
            EXPECT_EQ(g_playerControl.objectInUse, c.acted ? &soldier : nullptr);
        }
        EXPECT_LE(crate.events.size(), 1u);
        // Down again; letting go of the use mode drops the picked soldier.
        if (g_hudInput.flags.binocularView)
            BinocularKey();
        Frame({});
        EXPECT_EQ(g_hudInput.flags.quickMode, 0);
        EXPECT_EQ(other->pickedHighlight, 0);
        Unit()->roundsInGun = static_cast<u16_t>(before);
    }
    GameSetPickedObject(nullptr);
    other->envelope = nullptr;
    other->DetachAI();
    delete other;
}

// While the use is on, the button held however long is a use and never a shot, whatever lies under
// the crosshair and whatever the fire mode: automatic fire would shoot every frame it is held.
TEST_F(PlayerHands, ClickAndHoldInTheUseModeFireNothingWhateverIsUnderTheCrosshair)
{
    RecordingEnvelope& nearCrate = Crate(10.0f);
    RecordingEnvelope& farCrate = Crate(60.0f);
    enum class Road { UseKeyHeld, BinocularRaised };
    struct Target {
        const char* name;
        RecordingEnvelope* envelope;
        size_t uses;
    };
    const Target targets[] = {
        {"the near crate", &nearCrate, 1}, {"a crate too far", &farCrate, 0}, {"the sky", nullptr, 0}};
    for (const Road road : {Road::UseKeyHeld, Road::BinocularRaised}) {
        for (const u32_t mode : {kFireModeSingle, kFireModeAuto}) {
            for (const Target& target : targets) {
                SCOPED_TRACE(std::string(target.name) +
                             (road == Road::UseKeyHeld ? ", the use key held" : ", the binocular up") +
                             (mode == kFireModeAuto ? ", AUTO" : ", SEMI"));
                ASSERT_TRUE(Unit()->HasFireMode(mode));
                Unit()->SetFireMode(mode);
                nearCrate.events.clear();
                farCrate.events.clear();
                GameSetPickedObject(target.envelope);
                const int before = Unit()->roundsInGun;
                if (road == Road::BinocularRaised)
                    BinocularKey();
                const std::initializer_list<u8_t> useKey = {ACTION_QUICKMODE};
                const std::initializer_list<u8_t> none = {};
                const auto& held = road == Road::UseKeyHeld ? useKey : none;
                Frame(held);
                for (int frame = 0; frame < 5; ++frame)
                    Frame(road == Road::UseKeyHeld ? std::initializer_list<u8_t>{ACTION_QUICKMODE, ACTION_FIRE}
                                                   : std::initializer_list<u8_t>{ACTION_FIRE});
                Frame(held, {ACTION_FIRE});
                EXPECT_EQ(Unit()->roundsInGun, before) << "rounds left the rifle during a use held 0.5 s";
                EXPECT_EQ(nearCrate.events.size(), target.envelope == &nearCrate ? target.uses : 0u);
                EXPECT_EQ(farCrate.events.size(), 0u) << "the crate 60 units away was used";
                if (g_hudInput.flags.binocularView)
                    BinocularKey();
                Frame({});
                Unit()->roundsInGun = static_cast<u16_t>(before);
            }
        }
    }
    GameSetPickedObject(nullptr);
}

TEST_F(PlayerHands, LettingGoOfQuickmodeDropsThePickedSoldierAndItsHighlight)
{
    // Another sample soldier, far away: an order's target has no distance limit.
    AIInterface* otherAi = new AIInterface();
    Actor* other = otherAi->body;
    ApplyDefFile("object\\actors\\soldier.def", other);
    other->SetPosition({500.0f, 0.0f, 0.0f});
    RecordingEnvelope envelope;
    envelope.Attach(other);
    GameSetPickedObject(&envelope);

    Frame({ACTION_QUICKMODE});
    EXPECT_EQ(g_hudInput.flags.quickMode, 1);
    UseClick();
    EXPECT_EQ(g_playerControl.objectInUse, &envelope);
    EXPECT_EQ(other->pickedHighlight, 1);
    EXPECT_TRUE(envelope.events.empty());
    EXPECT_TRUE(Messages().empty());

    // The binocular keeps the use mode as it is.
    g_hudInput.flags.binocularView = 1;
    Frame({});
    EXPECT_EQ(g_hudInput.flags.quickMode, 1);
    EXPECT_EQ(other->pickedHighlight, 1);
    g_hudInput.flags.binocularView = 0;

    Frame({});
    EXPECT_EQ(g_hudInput.flags.quickMode, 0);
    EXPECT_EQ(g_playerControl.objectInUse, nullptr);
    EXPECT_EQ(other->pickedHighlight, 0);
    EXPECT_EQ(g_playerControl.usePending, 0);

    other->envelope = nullptr;
    other->DetachAI();
    delete other;
}

TEST_F(PlayerHands, ASoldierWhoseHandlerHoldsDefaultConditionAsksForThatItemsTargetSelection)
{
    AIInterface* otherAi = new AIInterface();
    Actor* other = otherAi->body;
    ApplyDefFile("object\\actors\\soldier.def", other);
    other->SetPosition({500.0f, 0.0f, 0.0f});
    RecordingEnvelope envelope;
    envelope.Attach(other);
    GameSetPickedObject(&envelope);
    CMItem item;
    item.targetMode = CM_DESTINATION_SELECTED;
    g_commandMenu.slots[7] = &item;

    // Without a handler, or with a handler without the member, the soldier is only picked.
    UseClick();
    EXPECT_EQ(g_playerControl.usePending, 0);
    // A handler read from the mission's file (a template) belongs to its list, not to the envelope.
    EventHandler handler("soldier");
    envelope.handler = &handler;
    Frame({});
    UseClick();
    EXPECT_EQ(other->pickedHighlight, 1);
    EXPECT_EQ(g_playerControl.usePending, 0);

    // The member names item 7: the use is pending with its target selection; the next click uses him.
    ASSERT_NE(envelope.handler->GetMembers()->AddInt("defaultcondition", 7), nullptr);
    Frame({});
    UseClick();
    EXPECT_EQ(g_playerControl.usePending, 1);
    EXPECT_EQ(g_commandMenu.selectionMode, CM_DESTINATION_SELECTED);
    EXPECT_EQ(g_playerControl.pendingTargetMode, CM_DESTINATION_SELECTED);
    UseClick();
    ASSERT_EQ(envelope.events.size(), 1u);
    EXPECT_EQ(envelope.events[0].second, kEventOnInteract);
    EXPECT_EQ(g_playerControl.usePending, 0);

    // A member naming an empty slot still makes the use pending, with no target selection.
    *static_cast<s32_t*>(envelope.handler->GetMembers()->Find("defaultcondition")->data) = 8;
    Frame({});
    UseClick();
    EXPECT_EQ(g_playerControl.usePending, 1);
    EXPECT_EQ(g_commandMenu.selectionMode, CM_TARGET_NONE);

    Frame({});
    g_commandMenu.slots[7] = nullptr;
    g_commandMenu.selectionMode = CM_TARGET_NONE;
    envelope.handler = nullptr;
    other->envelope = nullptr;
    other->DetachAI();
    delete other;
}

TEST_F(PlayerHands, AClickOnNothingCutsTheWireInSightWhileCuttingIsOn)
{
    s32_t wire = 0;
    ConObjPointSet* span = WireInSight(wire);
    ASSERT_NE(span, nullptr);
    GameSetPickedObject(nullptr);

    // Cutting off: the wire is sighted and stays whole.
    WireSetCutEnabled(false);
    UseClick();
    EXPECT_EQ(WireGetSighted().pointSet, span);
    EXPECT_EQ(span->cut[wire], 0);
    EXPECT_EQ(m_plugin->objectUses, 0);
    // Cutting on: the click cuts it.
    WireSetCutEnabled(true);
    UseClick();
    EXPECT_EQ(span->cut[wire], 1);
    EXPECT_EQ(m_plugin->objectUses, 0);
    WireSetCutEnabled(false);
}

TEST_F(PlayerHands, TheCommandMenuKeysWithThreeEntries)
{
    CommandMenuItem items[3];
    CommandMenuEntries entries = {&items[0], &items[1], &items[2]};
    g_hudInput.commandMenu.entries = &entries;

    // Closed: "cmd_menu_sel" let go opens it, unless an object is in use.
    RecordingEnvelope crate;
    g_playerControl.objectInUse = &crate;
    KeysFrame({}, {ACTION_CMD_MENU_SEL});
    EXPECT_EQ(g_hudInput.flags.commandMenuOpen, 0);
    g_playerControl.objectInUse = nullptr;
    // Opened over a living sample soldier, the menu is about him.
    AIInterface* otherAi = new AIInterface();
    Actor* other = otherAi->body;
    ApplyDefFile("object\\actors\\soldier.def", other);
    RecordingEnvelope envelope;
    envelope.Attach(other);
    GameSetPickedObject(&envelope);
    KeysFrame({}, {ACTION_CMD_MENU_SEL});
    EXPECT_EQ(g_hudInput.flags.commandMenuOpen, 1);
    EXPECT_EQ(g_commandMenuCalls.starts, 1);
    EXPECT_EQ(g_commandMenuCalls.target, other);
    other->pickedHighlight = other->markedHighlight = 1;

    const u8_t one = kKeyCodeOne, zero = kKeyCodeZero;
    const u8_t four = one + 3, five = one + 4;
    // "5" is past the closing line (n + 1 = 4): nothing, and the key stays down.
    KeysFrame({}, {}, {five});
    EXPECT_EQ(g_hudInput.commandMenu.selection, 0);
    EXPECT_EQ(g_input.keyStates[five], INPUT_STATE_DOWN);
    EXPECT_EQ(g_commandMenuCalls.parentSteps + g_commandMenuCalls.childSelections, 0);
    EXPECT_EQ(g_hudInput.flags.commandMenuOpen, 1);
    // "2" chooses the second entry; the key is taken.
    KeysFrame({}, {}, {one + 1});
    EXPECT_EQ(g_commandMenuCalls.lastChild, 1);
    EXPECT_EQ(g_hudInput.commandMenu.selection, 0);
    EXPECT_EQ(g_input.keyStates[one + 1], 0);
    // "0" goes back; the lowest number held counts.
    KeysFrame({}, {}, {zero, one});
    EXPECT_EQ(g_commandMenuCalls.parentSteps, 1);
    EXPECT_EQ(g_commandMenuCalls.childSelections, 1);
    EXPECT_EQ(g_input.keyStates[one], INPUT_STATE_DOWN);
    // "zoomin" and "zoomout" move the highlight within 0 .. 4.
    for (int i = 0; i < 6; ++i)
        KeysFrame({ACTION_ZOOMIN}, {});
    EXPECT_EQ(g_hudInput.commandMenu.selection, 4);
    KeysFrame({ACTION_ZOOMOUT}, {});
    EXPECT_EQ(g_hudInput.commandMenu.selection, 3);
    // "4" closes it.
    KeysFrame({}, {}, {four});
    EXPECT_EQ(g_hudInput.flags.commandMenuOpen, 0);
    EXPECT_EQ(g_hudInput.commandMenu.selection, 0);
    EXPECT_EQ(other->pickedHighlight, 0);
    EXPECT_EQ(other->markedHighlight, 0);
    g_hudInput.commandMenu.entries = nullptr;

    // Over the player himself there is no target: the menu lists the friendly soldiers instead.
    RecordingEnvelope own;
    own.Attach(m_soldier);
    GameSetPickedObject(&own);
    KeysFrame({}, {ACTION_CMD_MENU_SEL});
    EXPECT_EQ(g_commandMenuCalls.starts, 2);
    EXPECT_EQ(g_commandMenuCalls.target, nullptr);
    GameSetPickedObject(nullptr);
    m_soldier->envelope = nullptr;
    other->envelope = nullptr;
    other->DetachAI();
    delete other;
}

TEST_F(PlayerHands, AcceptKeysEndTimersOrSendChatTexts)
{
    for (const char* name : {"t0", "t1", "t2", "t3", "t4"})
        StartTimer(nullptr, name, 60);
    // Without a game mode "accept_cmd_g1_0" ends timer 3; the fourth group ends none.
    KeysFrame({}, {ACTION_ACCEPT_CMD_G1_0, ACTION_ACCEPT_CMD_G3_0});
    GrowArray<MissionTimer*>* timers = GetTimerList();
    ASSERT_EQ(timers->count, 4);
    EXPECT_STREQ((*timers)[3]->name.Text(), "t4");
    EXPECT_TRUE(Messages().empty());

    // Under a chat game mode the keys send the account's texts: the global ones to the plug-ins too.
    GameMod chat;
    chat.chatFlag = 1;
    g_frameView.currentGameMod = &chat;
    const std::string global = as_globalmsg4.String(), team = as_teammsg1.String();
    as_globalmsg4.SetString("hold the bridge");
    as_teammsg1.SetString("on me");
    KeysFrame({}, {ACTION_ACCEPT_CMD_G1_0});
    EXPECT_EQ(timers->count, 4);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "hold the bridge\n");
    EXPECT_EQ(m_plugin->messageLines, 1);
    EXPECT_STREQ(m_plugin->lastMessage, "hold the bridge\n");
    KeysFrame({}, {ACTION_ACCEPT_CMD_G1_2});
    EXPECT_EQ(Messages().back(), "on me\n");
    EXPECT_EQ(m_plugin->messageLines, 1);
    as_globalmsg4.SetString(global.c_str());
    as_teammsg1.SetString(team.c_str());
    g_frameView.currentGameMod = nullptr;
}

TEST_F(PlayerHands, CodedMessageKeysSignalTheirColourAtOnceOrAfterACountdown)
{
    // Only tutorial-type missions run these keys on foot: the single-player mode 1 or the map
    // "tutorial" in any case.
    const EngineString map(GameCurrentMapName().Text());
    const s32_t mode = SinglePlayerMode();
    const std::tuple<s32_t, const char*, bool> missions[] = {
        {0, "map_01", false}, {1, "map_01", true}, {0, "TutoRial", true}, {0, "tutorial2", false}};
    for (const auto& [singlePlayerMode, mapName, tutorial] : missions) {
        SetSinglePlayerMode(singlePlayerMode);
        GameCurrentMapName().Assign(mapName);
        EXPECT_EQ(GameMissionIsTutorialType(), tutorial) << singlePlayerMode << " " << mapName;
    }
    SetSinglePlayerMode(mode);
    GameCurrentMapName().Assign(map);

    // The "now" key ends a code that is not counting; the countdown key starts one.
    KeysFrame({}, {ACTION_CODEGREEN});
    EXPECT_EQ(g_codeCountdowns[CODE_SIGNAL_GREEN].active, 0u);
    KeysFrame({}, {ACTION_CODEBLUE5});
    EXPECT_NE(g_codeCountdowns[CODE_SIGNAL_BLUE].active, 0u);
    EXPECT_EQ(g_codeCountdowns[CODE_SIGNAL_BLUE].count, CODE_COUNTDOWN_START);
    GameCodeReset();
    // A game mode without coded messages keeps the keys quiet; one with them lets them through.
    GameMod mod;
    g_frameView.currentGameMod = &mod;
    KeysFrame({}, {ACTION_CODERED5});
    EXPECT_EQ(g_codeCountdowns[CODE_SIGNAL_RED].active, 0u);
    mod.aiSoldiers = 1;
    KeysFrame({}, {ACTION_CODERED5});
    EXPECT_NE(g_codeCountdowns[CODE_SIGNAL_RED].active, 0u);
    g_frameView.currentGameMod = nullptr;
}

}  // namespace
