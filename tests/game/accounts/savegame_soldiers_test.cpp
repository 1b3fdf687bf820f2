// The outpost's soldiers after a savegame is loaded, in the program itself (a child process on the
// packed sample, its menus driven by gui_test::GuiDriver, its mission on the test clock at 100 ms a
// frame): a savegame made while the outpost is calm leaves it calm after the load while the player
// stands still, whether the load follows a new start of the program (a soldier of the "TACTICAL" mode,
// with his squadmate) or shots that brought the outpost running in the same play (the first mode).
// Each run notes in "watch.txt" what it saw, frame by frame after the load: the first frame in which
// any soldier turned alert, lost health or died, with his name; and which soldiers walk their patrol
// paths a second after the load (a savegame read from the account file keeps no more of a soldier than
// his health and his weapon in hand: the rest of him must not come back as a soldier taken off his
// path, who then wanders round the outpost towards the player and his mate).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/ai_entity.h"
#include "ai/rules/rules.h"
#include "ai/soldier/ai_interface.h"
#include "core/console/console.h"
#include "game/game_test_hooks.h"
#include "game/view/player_view.h"
#include "map/registry/world_registry.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/start_tick.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr int kKeySpace = 0x39;
constexpr DWORD kFrameMs = 100;
// A minute of game time after the load.
constexpr int kWatchedFrames = 600;
const char* const kSoldiers[] = {"guard", "guard_w", "guard_e", "patrol_a", "patrol_b", "mate"};

struct SoldierState {
    bool present = false;
    bool alert = false;
    bool dead = false;
    float health = 0.0f;
};

SoldierState StateOf(const char* name)
{
    SoldierState state;
    DynamicObject* object = DynObjectFind(name);
    if (!object || object->GetTypeId() != OBJECT_TYPE_ACTOR)
        return state;
    const auto* actor = static_cast<const Actor*>(object);
    const AIEntity* entity = actor->GetAIEntity();
    state.present = true;
    state.alert = entity && entity->inAlert;
    state.dead = actor->isDead;
    state.health = entity ? entity->health : 0.0f;
    return state;
}

// What the watch of one run saw.
struct Watch {
    int frames = 0;        // drawn mission frames of the current mission
    int missions = 0;      // loading-screen waits
    int loadedFrame = -1;  // the frame in which "Game loaded" was first seen
    int savedFrame = -1;
    int shotsFrom = -1;  // the first frame of the player's shots
    bool alertedBeforeLoad = false;
    bool quitTyped = false;
    SoldierState atLoad[std::size(kSoldiers)];
    std::vector<std::string> changes;
    std::vector<std::string> messages;
    std::vector<std::string> console;  // console 0's lines after the load (the soldiers' target locks)
    std::string onPatrol;              // the soldiers walking their patrol paths a second after the load
    std::string alertRules;            // what still keeps a soldier alert a second after the load
};
Watch g_watch;
const gui_test::GuiDriver* g_driver = nullptr;

std::string Report(const gui_test::GuiDriver& driver);

void OnStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1) {
        test_support::StartTestClockFromRealTick();
    } else if (road == MISSION_LOAD && step == 27) {
        ++g_watch.missions;
        g_watch.frames = 0;
    }
    sample_walk::PressAtTheLoadWait(road, step);
}

// The soldier's rules and flags that belong to an alert (a search, a fight, the alert itself) and
// are still on: a calm savegame loaded must leave none of them, whatever happened before the load.
void NoteAlertRules(const char* name, const AIInterface* ai)
{
    if (!ai)
        return;
    std::string on;
    for (const char* rule : {"search", "engage"}) {
        const Rule* found = ai->ruleSet ? ai->ruleSet->rules.Find(rule) : nullptr;
        if (found && found->enabled)
            on += std::string(" ") + rule;
    }
    if (ai->entity && ai->entity->inAlert)
        on += " alert";
    if (ai->watchState)
        on += " watching";
    if (ai->fightState)
        on += " fighting";
    if (!on.empty())
        g_watch.alertRules += std::string(name) + ":" + on + "\n";
}

// Notes the messages; once the load's message is there, the soldiers' state then, and every change
// of it in the frames after; "quit" typed at the console when the watch is over.
void WatchAfterTheLoad(int frame)
{
    sample_walk::KeepNewestMessage(g_watch.messages);
    const std::string newest = g_watch.messages.empty() ? std::string() : g_watch.messages.back();
    if (g_watch.savedFrame < 0 && newest.find("Game saved") != std::string::npos)
        g_watch.savedFrame = frame;
    if (g_watch.loadedFrame < 0 && newest.find("Game loaded") != std::string::npos) {
        g_watch.loadedFrame = frame;
        for (size_t i = 0; i < std::size(kSoldiers); ++i)
            g_watch.atLoad[i] = StateOf(kSoldiers[i]);
        return;
    }
    if (g_watch.loadedFrame < 0)
        return;
    const int after = frame - g_watch.loadedFrame;
    if (after == 10) {
        for (const char* name : kSoldiers) {
            auto* actor = static_cast<Actor*>(DynObjectFind(name));
            const AIEntity* entity = actor ? actor->GetAIEntity() : nullptr;
            if (entity && entity->patrolAllowed && entity->currentPatrolPath)
                g_watch.onPatrol += std::string(g_watch.onPatrol.empty() ? "" : " ") + name;
            NoteAlertRules(name, actor ? actor->ai : nullptr);
        }
    }
    char** lines = ConLines(0);
    const char* line = lines ? lines[ConLineCapacity(0) - 1] : nullptr;
    if (line && *line && (g_watch.console.empty() || g_watch.console.back() != line))
        g_watch.console.emplace_back(line);
    for (size_t i = 0; i < std::size(kSoldiers); ++i) {
        SoldierState& was = g_watch.atLoad[i];
        const SoldierState now = StateOf(kSoldiers[i]);
        const std::string at = "frame " + std::to_string(after) + ": " + kSoldiers[i];
        if (now.alert && !was.alert)
            g_watch.changes.push_back(at + " alert");
        if (now.dead && !was.dead)
            g_watch.changes.push_back(at + " dead");
        else if (now.health < was.health)
            g_watch.changes.push_back(at + " hit");
        was = now;
    }
    // The notes so far, should the run not end in its time.
    if (g_driver && after % 100 == 0)
        WriteFileBytes("watch.txt", Report(*g_driver));
    if (after >= kWatchedFrames)
        sample_walk::TypeQuitOnce(g_watch.quitTyped);
}

bool AnyOutpostSoldierAlert()
{
    for (const char* name : kSoldiers) {
        if (std::string(name) != "mate" && StateOf(name).alert)
            return true;
    }
    return false;
}

std::string Report(const gui_test::GuiDriver& driver)
{
    std::string text = sample_walk::DriverLine(driver) + "\n";
    text += "saved " + std::to_string(g_watch.savedFrame) + ", loaded " + std::to_string(g_watch.loadedFrame) + "\n";
    text += std::string("alerted before the load: ") + (g_watch.alertedBeforeLoad ? "yes" : "no") + "\n";
    std::string present;
    for (size_t i = 0; i < std::size(kSoldiers); ++i) {
        if (g_watch.atLoad[i].present)
            present += std::string(present.empty() ? "" : " ") + kSoldiers[i];
    }
    text += "at the load: " + present + "\n";
    text += "on patrol: " + g_watch.onPatrol + "\n";
    text += "alert a second after the load:\n" + g_watch.alertRules;
    text += std::string("watched: ") + (g_watch.quitTyped ? "yes" : "no") + "\n";
    text += "changes:\n";
    for (const std::string& change : g_watch.changes)
        text += change + "\n";
    text += "console:\n";
    for (const std::string& line : g_watch.console)
        text += line;
    return text;
}

// The first run: a soldier made in the "TACTICAL" mode plays, saves at his 30th frame with the
// outpost calm, and quits.
void OnSaveFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_watch.frames;
    PlatformTestClockAdvance(kFrameMs);
    sample_walk::KeepNewestMessage(g_watch.messages);
    if (frame == 30)
        g_watch.alertedBeforeLoad = AnyOutpostSoldierAlert();
    sample_walk::TapKeyAt(kKeyEscape, frame, 30);
    sample_walk::TapKeyAt(kKeyEscape, frame, 40);
}

int SaveInTheTacticalMode()
{
    gui_test::GuiDriver driver;
    sample_walk::MakeSoldierAndPlayTactical(driver, "leader");
    driver.ClickWhen("_MAINMENU", "savegames");
    driver.ClickWhen("SAVEGAMES", "save");
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(OnSaveFrame, OnStep);
    PlatformTestClockStop();
    std::string text = sample_walk::DriverLine(driver) + "\n";
    text += std::string("alert at the save: ") + (g_watch.alertedBeforeLoad ? "yes" : "no") + "\n";
    for (const std::string& line : g_watch.messages)
        text += line;
    WriteFileBytes("save.txt", text);
    return exitCode;
}

const bool g_tacticalSaveJob = RegisterChildJob("tactical_calm_save", SaveInTheTacticalMode);

// The second run: the program started again, the soldier logged in, the mission played and the
// savegame loaded; the player stands still.
void OnLoadFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_watch.frames;
    PlatformTestClockAdvance(kFrameMs);
    sample_walk::TapKeyAt(kKeyEscape, frame, 3);
    WatchAfterTheLoad(frame);
}

int LoadAfterANewStart()
{
    gui_test::GuiDriver driver;
    sample_walk::LogInAgainAndLoad(driver);
    g_driver = &driver;
    const int exitCode = sample_walk::RunTheProgram(OnLoadFrame, OnStep);
    PlatformTestClockStop();
    WriteFileBytes("watch.txt", Report(driver));
    return exitCode;
}

const bool g_tacticalLoadJob = RegisterChildJob("tactical_load_and_stand", LoadAfterANewStart);

// One play in the first mode: saved at frame 3 with the outpost calm; from frame 20 the player fires
// into the ground before him until the outpost is alert; some seconds later the savegame is loaded.
// The alerted outpost may find him and fire before the load (how soon depends on the mission's random
// course): he cannot be killed, so that the load comes whatever it does.
constexpr int kShotsFrom = 20;
constexpr int kShots = 4;
constexpr int kShotEvery = 6;
constexpr int kLoadAfterTheShots = 40;

void OnShotsFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_watch.frames;
    PlatformTestClockAdvance(kFrameMs);
    sample_walk::TapKeyAt(kKeyEscape, frame, 3);
    if (frame >= kShotsFrom && frame < kShotsFrom + kShots * kShotEvery) {
        // Down at the ground a few metres before him: no soldier is struck.
        GameSetYawPitch(GameGetYaw(), 0.6f);
        const int step = (frame - kShotsFrom) % kShotEvery;
        if (step == 0)
            PlatformInjectMouseButton(0, true);
        else if (step == 2)
            PlatformInjectMouseButton(0, false);
    }
    const int loadAt = kShotsFrom + kLoadAfterTheShots;
    if (frame == loadAt - 1) {
        g_watch.alertedBeforeLoad = AnyOutpostSoldierAlert();
        // The notes so far, should the load not come.
        if (g_driver)
            WriteFileBytes("watch.txt", Report(*g_driver));
    }
    sample_walk::TapKeyAt(kKeyEscape, frame, loadAt);
    WatchAfterTheLoad(frame);
}

int LoadAfterShots()
{
    gui_test::GuiDriver driver;
    sample_walk::PlaySaveAndLoad(driver);
    g_driver = &driver;
    const int exitCode = sample_walk::RunTheProgram(OnShotsFrame, OnStep);
    PlatformTestClockStop();
    WriteFileBytes("watch.txt", Report(driver));
    return exitCode;
}

const bool g_shotsLoadJob = RegisterChildJob("shots_then_load_and_stand", LoadAfterShots);

class SavegameSoldiers : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        std::string error;
        ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    }
    // Runs the job in the test's folder; its notes.
    std::string Run(const char* job, const char* notes)
    {
        const ProgramResult run = RunChildJob(job, TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(600));
        EXPECT_TRUE(run.exited) << job << "\n" << ReadFileBytes("stderr.txt");
        EXPECT_EQ(run.exitCode, 0) << job;
        return ReadFileBytes(notes);
    }
};

// The part of the notes from the line that starts with the key up to the next key.
std::string Between(const std::string& notes, const std::string& key, const std::string& next)
{
    const size_t at = notes.find(key);
    if (at == std::string::npos)
        return "(no " + key + ")";
    return notes.substr(at, notes.find(next, at) - at);
}

// A "TACTICAL" soldier's savegame of a calm outpost, loaded after the program started again: the
// patrols walk their paths, and a minute of standing still after the load, no soldier turns alert,
// is hit or dies.
TEST_F(SavegameSoldiers, ATacticalSaveLoadedAfterANewStartLeavesTheOutpostCalm)
{
    const std::string saved = Run("tactical_calm_save", "save.txt");
    ASSERT_EQ(saved.substr(0, saved.find('\n')), "driver: all steps taken") << saved;
    ASSERT_NE(saved.find("alert at the save: no"), std::string::npos) << saved;
    ASSERT_NE(saved.find("Game saved"), std::string::npos) << saved;

    const std::string watch = Run("tactical_load_and_stand", "watch.txt");
    EXPECT_EQ(watch.substr(0, watch.find('\n')), "driver: all steps taken") << watch;
    ASSERT_NE(watch.find("at the load: guard guard_w guard_e patrol_a patrol_b mate\n"), std::string::npos) << watch;
    ASSERT_NE(watch.find("watched: yes"), std::string::npos) << watch;
    // The patrols walk their paths as they did at the save, not at random round the outpost.
    EXPECT_NE(watch.find("on patrol: patrol_a patrol_b\n"), std::string::npos) << watch;
    EXPECT_EQ(Between(watch, "changes:", "console:"), "changes:\n") << watch;
}

// One play of the first mode: saved while calm, shots that alert the outpost, then the load: the
// patrols walk their paths again, and a minute of standing still after it, no soldier turns alert,
// is hit or dies.
TEST_F(SavegameSoldiers, ALoadAfterShotsAlertedTheOutpostLeavesItCalm)
{
    sample_walk::MakePlayerUnkillable();
    const std::string watch = Run("shots_then_load_and_stand", "watch.txt");
    EXPECT_EQ(watch.substr(0, watch.find('\n')), "driver: all steps taken") << watch;
    ASSERT_NE(watch.find("alerted before the load: yes"), std::string::npos) << watch;
    ASSERT_NE(watch.find("at the load: guard guard_w guard_e patrol_a patrol_b\n"), std::string::npos) << watch;
    ASSERT_NE(watch.find("watched: yes"), std::string::npos) << watch;
    // The patrols walk their paths as they did at the save, not at random round the outpost.
    EXPECT_NE(watch.find("on patrol: patrol_a patrol_b\n"), std::string::npos) << watch;
    // The search the shots started is over: the soldiers are as calm as the savegame has them.
    EXPECT_EQ(Between(watch, "alert a second after the load:", "watched:"), "alert a second after the load:\n")
        << watch;
    EXPECT_EQ(Between(watch, "changes:", "console:"), "changes:\n") << watch;
}

}  // namespace
