// The player keeps his weapons through a restart and a load, played by keys and clicks in a child
// process on the packed sample: a soldier of the row's name made and logged in, "Play", and the row's
// road: his rifle dropped (G) before "Restart", a save then the drop before "Load the first", the
// grenade taken in hand before the save and the load, or the drop then the save, the program left and
// started again, the soldier logged in, the load, and the lying rifle taken by the use click with the
// crosshair on it. After the restart, the load or the take his rifle must be a rifle of his own (not
// one a soldier of the mission carried at the start: those are made from another definition), the
// guards must have their own back, the key of the rifle must draw it and a click fire it; after the
// grenade's load the grenade is in hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/weapons/weapon.h"
#include "ai/envelopes/envelope.h"
#include "core/frame_view.h"
#include "core/input/actions.h"
#include "core/winos.h"
#include "game/game_test_hooks.h"
#include "map/registry/world_registry.h"
#include "platform/test_input.h"
#include "scene/views/first_person_view.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr const char* kNotes = "arms.txt";
constexpr int kFirstKeyFrame = 5;
constexpr int kSwitchFrames = 120;

enum class Road {
    DropThenRestart,
    SaveDropThenLoad,
    GrenadeSaveThenLoad,
    DropSaveThenNewStartLoad,  // the test's row: the two runs below, one after the other
    DropThenSave,              // the first run: the drop, the save, "Quit"
    NewStartLoadThenTake,      // the second: the log-in, "Play", the load, the take of the lying rifle
};

struct ArmsRun {
    Road road = Road::DropThenRestart;
    int frames = 0;
    int escapeFrame = -1;
    bool escapeArmed = false;
    bool saved = false;
    int backFrame = -1;  // the frame the restart's or load's message showed
    int drawFrom = -1;   // the frame after which the rifle's key is pressed
    int dropFrame = -1;  // the save's message, after which the rifle is dropped
    int shotFrame = -1;  // the frame the click went down
    unsigned rounds = 0;
    Weapon* lyingRifle = nullptr;  // the rifle the new start's take aims at
    std::string saidBeforeTheTake;
    std::vector<const Weapon*> soldiersRifles;  // what the mission's soldiers carried at the start
    std::vector<std::string> messages;
    std::vector<std::string> notes;
};
ArmsRun g_arms;

Actor* Player()
{
    return dynamic_cast<Actor*>(g_frameView.player);
}

const Weapon* OfKind(const Actor* actor, u32_t kind)
{
    for (const Weapon* weapon : actor->weapons) {
        if (weapon && weapon->slotType == kind)
            return weapon;
    }
    return nullptr;
}

std::vector<Actor*> Soldiers()
{
    std::vector<Actor*> soldiers;
    DynamicObject** all = nullptr;
    s32_t count = 0;
    DynObjectsGet(&all, &count);
    for (s32_t i = 0; i < count; ++i) {
        auto* actor = dynamic_cast<Actor*>(all[i]);
        if (actor && actor != g_frameView.player && actor->weaponCount > 0)
            soldiers.push_back(actor);
    }
    return soldiers;
}

// "rifle <his own|a soldier's|none>, grenade <carried|none>, in hand <name>, soldiers <n> of <m> with their own"
std::string Arms()
{
    const Actor* player = Player();
    if (!player)
        return "(no player)";
    const Weapon* rifle = OfKind(player, WEAPON_SLOT_PRIMARY);
    const auto& theirs = g_arms.soldiersRifles;
    const bool soldiers = std::find(theirs.begin(), theirs.end(), rifle) != theirs.end();
    int own = 0;
    const std::vector<Actor*> soldiersNow = Soldiers();
    for (const Actor* soldier : soldiersNow) {
        const Weapon* held = OfKind(soldier, WEAPON_SLOT_PRIMARY);
        own += std::find(theirs.begin(), theirs.end(), held) != theirs.end() ? 1 : 0;
    }
    const Weapon* held = player->WeaponInHand();
    return std::string("rifle ") +
           (!rifle     ? "none"
            : soldiers ? "a soldier's"
                       : "his own") +
           ", grenade " + (OfKind(player, WEAPON_SLOT_GRENADE) ? "carried" : "none") + ", in hand " +
           (held ? held->name.Text() : "nothing") + ", soldiers " + std::to_string(own) + " of " +
           std::to_string(theirs.size()) + " with their own";
}

bool Fresh(const char* text, bool fresh)
{
    return fresh && !g_arms.messages.empty() && g_arms.messages.back().find(text) != std::string::npos;
}

void BeforeTheMenu(int frame, bool fresh)
{
    const Actor* player = Player();
    if (frame == 3) {
        for (const Actor* soldier : Soldiers())
            g_arms.soldiersRifles.push_back(OfKind(soldier, WEAPON_SLOT_PRIMARY));
        g_arms.notes.push_back("at the start: " + Arms());
    }
    switch (g_arms.road) {
        case Road::DropThenSave:
            sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_DROP_WEAPON), frame, kFirstKeyFrame);
            g_arms.escapeArmed = frame == kFirstKeyFrame + 10 || Fresh("Game saved", fresh);
            break;
        case Road::NewStartLoadThenTake:
            g_arms.escapeArmed = frame == kFirstKeyFrame;
            break;
        case Road::DropThenRestart:
            sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_DROP_WEAPON), frame, kFirstKeyFrame);
            g_arms.escapeArmed = frame == kFirstKeyFrame + 10;
            break;
        case Road::SaveDropThenLoad:
            if (frame == kFirstKeyFrame)
                g_arms.escapeArmed = true;
            if (Fresh("Game saved", fresh)) {
                g_arms.saved = true;
                g_arms.dropFrame = frame;
            }
            if (g_arms.saved) {
                sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_DROP_WEAPON), frame, g_arms.dropFrame + 3);
                g_arms.escapeArmed = frame == g_arms.dropFrame + 13;
            }
            break;
        case Road::GrenadeSaveThenLoad: {
            sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_SET_GRENADE), frame, kFirstKeyFrame);
            const Weapon* held = player ? player->WeaponInHand() : nullptr;
            if (!g_arms.saved && frame > kFirstKeyFrame && held && held->slotType == WEAPON_SLOT_GRENADE &&
                !g_firstPersonView.switching) {
                g_arms.saved = true;
                g_arms.notes.push_back("at the save: " + Arms());
                g_arms.escapeArmed = true;
            } else if (!g_arms.saved && frame > kFirstKeyFrame + kSwitchFrames) {
                g_arms.notes.push_back("the grenade was never taken in hand");
                g_program.ending = 1;
            }
            if (Fresh("Game saved", fresh))
                g_arms.escapeArmed = true;
            break;
        }
        case Road::DropSaveThenNewStartLoad:
            break;
    }
}

// The lying rifle nearest the player: a weapon with an envelope and no owner.
Weapon* NearestLyingRifle(const Actor* player)
{
    Weapon* nearest = nullptr;
    DynamicObject** all = nullptr;
    s32_t count = 0;
    DynObjectsGet(&all, &count);
    for (s32_t i = 0; i < count; ++i) {
        auto* weapon = dynamic_cast<Weapon*>(all[i]);
        if (!weapon || !weapon->envelope || weapon->owner || weapon->slotType != WEAPON_SLOT_PRIMARY)
            continue;
        if (!nearest || sample_walk::Flat(weapon->GetPosition(), player->GetPosition()) <
                            sample_walk::Flat(nearest->GetPosition(), player->GetPosition()))
            nearest = weapon;
    }
    return nearest;
}

// After the load of the new start: the view turned to the lying rifle nearest him, then the use
// click as a player makes it (the use key held, a click of the fire button), so that the crosshair's
// pick finds the rifle; then the rifle's key once the take had its time.
void TakeTheLyingRifle(int frame)
{
    constexpr int kTurn = 5, kClick = kTurn + 3;
    const int since = frame - g_arms.backFrame;
    Actor* player = Player();
    const int useKey = sample_walk::KeyBoundTo(ACTION_QUICKMODE);
    Weapon*& lying = g_arms.lyingRifle;
    std::string& said = g_arms.saidBeforeTheTake;
    if (since == kTurn) {
        lying = player ? NearestLyingRifle(player) : nullptr;
        g_arms.notes.push_back(std::string("lying rifle: ") + (lying ? "found" : "none"));
        sample_walk::TurnViewTo(lying);
        PlatformInjectKey(useKey, true);
    }
    if (since == kClick && lying) {
        g_arms.notes.push_back("the crosshair on: " + std::string(sample_walk::CursorPick(lying->envelope) == "crate"
                                                                      ? "the rifle"
                                                                      : "not the rifle"));
        said = g_arms.messages.empty() ? "" : g_arms.messages.back();
        PlatformInjectMouseButton(0, true);
    }
    if (since == kClick + 1)
        PlatformInjectMouseButton(0, false);
    if (since == kClick + 3) {
        PlatformInjectKey(useKey, false);
        g_arms.notes.push_back("the take says: " +
                               (g_arms.messages.empty() || g_arms.messages.back() == said
                                    ? std::string("nothing")
                                    : g_arms.messages.back().substr(0, g_arms.messages.back().find('\n'))));
    }
    if (since == kClick + kSwitchFrames / 2) {
        g_arms.notes.push_back("after the take: " + Arms());
        g_arms.drawFrom = frame;
    }
}

// After the restart or the load: the weapons noted, the rifle's key, a click once it is drawn, and
// Escape for "Quit".
void AfterTheMenu(int frame)
{
    Actor* player = Player();
    if (frame - g_arms.backFrame == 5)
        g_arms.notes.push_back("after: " + Arms());
    if (g_arms.road == Road::NewStartLoadThenTake)
        TakeTheLyingRifle(frame);
    else if (g_arms.drawFrom < 0)
        g_arms.drawFrom = g_arms.backFrame;
    if (g_arms.drawFrom < 0)
        return;
    const int since = frame - g_arms.drawFrom;
    sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_SET_PRIMARY), frame, g_arms.drawFrom + 6);
    if (since > 6 && g_arms.shotFrame < 0 && !g_firstPersonView.switching) {
        const Weapon* held = player ? player->WeaponInHand() : nullptr;
        const bool drawn = held && held->slotType == WEAPON_SLOT_PRIMARY;
        if (drawn || since > 6 + kSwitchFrames) {
            g_arms.notes.push_back(std::string("rifle drawn: ") + (drawn ? "yes" : "no"));
            g_arms.rounds = sample_walk::RoundsInGun(player);
            g_arms.shotFrame = frame;
            PlatformInjectMouseButton(0, true);
        }
    }
    if (g_arms.shotFrame > 0 && frame == g_arms.shotFrame + 1)
        PlatformInjectMouseButton(0, false);
    if (g_arms.shotFrame > 0 && frame == g_arms.shotFrame + 20) {
        const bool fired = player && sample_walk::RoundsInGun(player) < g_arms.rounds;
        g_arms.notes.push_back(std::string("fired: ") + (fired ? "yes" : "no"));
        g_arms.escapeArmed = true;
    }
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_arms.frames;
    const size_t heard = g_arms.messages.size();
    sample_walk::KeepNewestMessage(g_arms.messages);
    const bool fresh = g_arms.messages.size() != heard;
    if (g_arms.backFrame < 0 && (Fresh("Mission restarted", fresh) || Fresh("Game loaded", fresh)))
        g_arms.backFrame = frame;
    if (g_arms.backFrame < 0)
        BeforeTheMenu(frame, fresh);
    else
        AfterTheMenu(frame);
    if (g_arms.escapeArmed) {
        g_arms.escapeArmed = false;
        g_arms.escapeFrame = frame;
        PlatformInjectKey(kKeyEscape, true);
    } else if (frame == g_arms.escapeFrame + 1) {
        PlatformInjectKey(kKeyEscape, false);
    }
}

// The row the test wrote into "road.txt": the road's number, a line end and the soldier's name.
int PlayTheRoad()
{
    g_arms = ArmsRun();
    const std::string road = ReadFileBytes("road.txt");
    g_arms.road = static_cast<Road>(std::stoi(road.substr(0, road.find('\n'))));
    const std::string name = road.substr(road.find('\n') + 1);
    gui_test::GuiDriver driver;
    if (g_arms.road == Road::NewStartLoadThenTake) {
        sample_walk::LogInAgainAndLoad(driver);
    } else {
        sample_walk::MakeSoldier(driver, name.c_str());
        driver.ClickWhen("SETUP", "accounts");
        driver.TypeWhen("ROVUDAZURARAZU", "login_password", "pw");
        driver.ClickWhen("ROVUDAZURARAZU", "login");
        driver.ClickWhen("MAINMENU", "play");
        if (g_arms.road != Road::DropThenRestart) {
            driver.ClickWhen("_MAINMENU", "savegames");
            driver.ClickWhen("SAVEGAMES", "save");
        }
        if (g_arms.road != Road::DropThenSave) {
            driver.ClickWhen("_MAINMENU", "savegames");
            driver.ClickWhen("SAVEGAMES", g_arms.road == Road::DropThenRestart ? "restart" : "load1");
        }
    }
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(
        OnFrame, [](MissionRoad step, int at) { sample_walk::PressAtTheLoadWait(step, at); });
    sample_walk::WriteWalkReport(kNotes, driver, g_arms.notes, g_arms.messages);
    return exitCode;
}

const bool g_armsJob = RegisterChildJob("savegame_arms", PlayTheRoad);

class SavegameArms : public TempDirTest {
protected:
    // The row's road played by the program, in two runs for the new start; the notes of the last.
    std::string Play(Road road, const std::string& name)
    {
        std::filesystem::remove_all(std::filesystem::path(TempPath()) / "accounts");
        if (road != Road::DropSaveThenNewStartLoad)
            return PlayOnce(road, name);
        const std::string saved = PlayOnce(Road::DropThenSave, name);
        if (saved.find("Game saved") == std::string::npos)
            ADD_FAILURE() << "wanted the first run to save\n" << saved;
        return PlayOnce(Road::NewStartLoadThenTake, name);
    }

    std::string PlayOnce(Road road, const std::string& name)
    {
        return sample_walk::RunRoadNotes("savegame_arms", TempPath(),
                                         std::to_string(static_cast<int>(road)) + "\n" + name, kNotes);
    }
};

TEST_F(SavegameArms, ARestartOrALoadArmsThePlayerAsTheStartOrTheSavegameDidWhateverHisName)
{
    const std::string fifteen = "fifteenletters1";
    const std::string sixteen = "sixteen-letters1";
    const std::string long59(59, 'w');
    const std::string armed = "rifle his own, grenade carried, in hand rifle, soldiers 5 of 5 with their own";
    const struct {
        const char* name;
        Road road;
        std::string soldier;
        std::string after;
    } rows[] = {
        {"the rifle dropped, then Restart", Road::DropThenRestart, "recruit", armed},
        {"saved, the rifle dropped, then the load", Road::SaveDropThenLoad, "recruit", armed},
        {"the grenade in hand at the save, then the load", Road::GrenadeSaveThenLoad, "recruit",
         "rifle his own, grenade carried, in hand grenade, soldiers 5 of 5 with their own"},
        {"the drop, the save, a new start, the load, then the lying rifle taken", Road::DropSaveThenNewStartLoad,
         "recruit", "rifle none, grenade carried, in hand grenade, soldiers 5 of 5 with their own"},
        {"a name of 15 letters, Restart", Road::DropThenRestart, fifteen, armed},
        {"a name of 16 letters, Restart", Road::DropThenRestart, sixteen, armed},
        {"a name of 16 letters, the load", Road::SaveDropThenLoad, sixteen, armed},
        {"a name of 59 letters, Restart", Road::DropThenRestart, long59, armed},
        {"a name of 59 letters, the load", Road::SaveDropThenLoad, long59, armed},
        {"a mission soldier's name, Restart", Road::DropThenRestart, "guard", armed},
        {"a mission soldier's name, the load", Road::SaveDropThenLoad, "guard", armed},
    };
    std::string error;
    // The shot brings the outpost's guards: the player must live to be looked at.
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string notes = Play(row.road, row.soldier);
        EXPECT_EQ(sample_walk::Line(notes, "after"), row.after) << "wanted the player armed as before\n" << notes;
        if (row.road == Road::DropSaveThenNewStartLoad) {
            EXPECT_EQ(sample_walk::Line(notes, "the crosshair on"), "the rifle") << notes;
            EXPECT_EQ(sample_walk::Line(notes, "the take says"), row.soldier + ": rifle taken") << notes;
            EXPECT_EQ(sample_walk::Line(notes, "after the take"), armed)
                << "wanted the rifle taken in hand by the use click\n"
                << notes;
        }
        EXPECT_EQ(sample_walk::Line(notes, "rifle drawn"), "yes") << notes;
        EXPECT_EQ(sample_walk::Line(notes, "fired"), "yes") << notes;
    }
}

}  // namespace
