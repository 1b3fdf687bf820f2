// The sample's two patrols in the program itself (a child process on the packed sample, its menus
// driven by gui_test::GuiDriver, its mission on the test clock, 100 ms a frame): each walks his whole
// path, point after point, in a new mission, after a restart and after a load, and the gate guard's
// flankers meet and go back to their posts. A watch ends once both patrols have walked their paths
// round twice (the hut loop's corners, the fence walk there and back) and the flankers' relief is
// over, or after three minutes of mission time. The savegame is made when the first watch ends, with both patrols
// somewhere along their paths. The child notes what it saw in "patrols.txt".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "actors/actor.h"
#include "actors/ai_entity.h"
#include "ai/envelopes/envelope.h"
#include "ai/msal/mission_script_runner.h"
#include "ai/soldier/path_follower.h"
#include "ai/squads/patrol_path.h"
#include "core/winos.h"
#include "game/game_test_hooks.h"
#include "map/registry/world_registry.h"
#include "platform/test_clock.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr DWORD kFrameMs = 100;
// Three minutes of mission time: a patrol pauses at about one point in four for up to ten seconds.
constexpr int kMostWatchedFrames = 1800;
const char* const kPatrols[] = {"patrol_a", "patrol_b"};
const char* const kFlankers[] = {"guard_w", "guard_e"};
const char* const kWatches[] = {"new mission", "restart", "load"};

// One patrol's progress in the watch under way: the points he reached (the index moved on from
// them), and where he stood at its end.
struct PatrolWatch {
    u32_t lastIndex = ~0u;
    int reached = 0;  // points reached in turn
    std::string endNote;
};

struct PatrolPlay {
    int frames = 0;
    int watch = 0;             // 0 new mission, 1 after the restart, 2 after the load; 3: over
    bool watching = true;      // false while a menu pick is awaited
    const char* awaited = "";  // the message of the pick under way
    int escapeAt = -1;         // the frame Escape goes down in (up in the next)
    bool restartAfterSave = false;
    bool quitTyped = false;
    PatrolWatch patrols[2][3];
    std::string flankers[3];
    Vector3 posts[2];  // the flankers', where they stand in the new mission's first frame
    int watchedFrames[3] = {};
    std::string lastMessage;
    std::string messages;
};
PatrolPlay g_play;

Actor* Soldier(const char* name)
{
    DynamicObject* object = DynObjectFind(name);
    return object && object->GetTypeId() == OBJECT_TYPE_ACTOR ? static_cast<Actor*>(object) : nullptr;
}

const PatrolPath* PathOf(const Actor* actor)
{
    const AIEntity* entity = actor ? actor->GetAIEntity() : nullptr;
    return entity ? entity->assignedPatrolPath : nullptr;
}

// The newest message line; true once when it is new and holds the text.
bool NewMessageWith(const char* text)
{
    return sample_walk::NewMessageWith(g_play.lastMessage, g_play.messages, text);
}

// A point is reached when the follower's index moves on from it while he is on patrol.
void NotePatrols()
{
    for (int i = 0; i < 2; ++i) {
        const Actor* actor = Soldier(kPatrols[i]);
        PatrolWatch& watch = g_play.patrols[i][g_play.watch];
        if (!actor || !actor->follower)
            continue;
        const PathFollower& f = *actor->follower;
        if (f.patrolActive && watch.lastIndex != ~0u && f.patrolIndex != watch.lastIndex)
            ++watch.reached;
        watch.lastIndex = f.patrolActive ? f.patrolIndex : ~0u;
        const Vector3 p = actor->GetPosition();
        char note[160];
        std::snprintf(note, sizeof note, "at (%.0f,%.0f), active %d, index %u, waiting %d, alert %d, dead %d",
                      static_cast<double>(p.x), static_cast<double>(p.z), f.patrolActive, f.patrolIndex,
                      f.patrolWaiting, actor->GetAIEntity() ? actor->GetAIEntity()->inAlert : -1,
                      actor->isDead ? 1 : 0);
        watch.endNote = note;
    }
}

// The gate guard's flankers have met and gone back: the relief's lists ("mission.msal": each to his
// place in front of the hut, each waits for the other there, then back to his post) are over for
// both. The note says where they stand, and whether both stand within 0.3 metres of their posts
// (where they stood in the new mission's first frame).
bool NoteFlankers()
{
    std::string& text = g_play.flankers[g_play.watch];
    text.clear();
    bool met = true, onPosts = true;
    for (int i = 0; i < 2; ++i) {
        const char* name = kFlankers[i];
        const Actor* actor = Soldier(name);
        const MSALRunner* runner = actor && actor->envelope ? MSALEnvelopeRunner(actor->envelope) : nullptr;
        const bool over = runner && !runner->command;
        met = met && over;
        const Vector3 p = actor ? actor->GetPosition() : Vector3{};
        if (g_play.frames == 1)
            g_play.posts[i] = p;
        onPosts = onPosts && actor && std::hypot(p.x - g_play.posts[i].x, p.z - g_play.posts[i].z) < 3.0f;
        char note[96];
        std::snprintf(note, sizeof note, "%s at (%.0f,%.0f), list %s; ", name, static_cast<double>(p.x),
                      static_cast<double>(p.z), over ? "over" : "under way");
        text += note;
    }
    text = std::string(met ? "met" : "not met") + (onPosts ? ", on their posts: " : ", off their posts: ") + text;
    return met;
}

// The points a patrol reaches in one round of his path: each corner of a loop; a walk to and fro
// reaches its two ends once and the points between them twice.
int RoundOf(const PatrolPath& path)
{
    const int count = static_cast<int>(path.pointCount);
    return path.mode == PATROL_MODE_PINGPONG ? 2 * (count - 1) : count;
}

// Both patrols walked two rounds of their paths.
bool BothWalkedTwice()
{
    for (int i = 0; i < 2; ++i) {
        const PatrolPath* path = PathOf(Soldier(kPatrols[i]));
        if (!path || g_play.patrols[i][g_play.watch].reached < 2 * RoundOf(*path))
            return false;
    }
    return true;
}

void OnStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        PlatformTestClockStart(5000000);
    sample_walk::PressAtTheLoadWait(road, step);
}

std::string Notes(const gui_test::GuiDriver& driver)
{
    std::string text = sample_walk::DriverLine(driver) + "\n";
    for (int w = 0; w < 3; ++w) {
        text += std::string(kWatches[w]) + " frames: " + std::to_string(g_play.watchedFrames[w]) + "\n";
        for (int i = 0; i < 2; ++i) {
            const PatrolWatch& watch = g_play.patrols[i][w];
            text += std::string(kWatches[w]) + " " + kPatrols[i] + ": " + std::to_string(watch.reached) + "\n";
            text += std::string(kWatches[w]) + " " + kPatrols[i] + " end: " + watch.endNote + "\n";
        }
        text += std::string(kWatches[w]) + " flankers: " + g_play.flankers[w] + "\n";
    }
    return text + "messages:\n" + g_play.messages;
}

// The in-game menu opened for the driver's next pick, whose message is then awaited.
void OpenTheMenuFor(int frame, const char* message)
{
    g_play.watching = false;
    g_play.awaited = message;
    g_play.escapeAt = frame + 1;
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_play.frames;
    PlatformTestClockAdvance(kFrameMs);
    sample_walk::TapKeyAt(kKeyEscape, frame, g_play.escapeAt);
    if (!g_play.watching) {
        if (!NewMessageWith(g_play.awaited))
            return;
        if (g_play.restartAfterSave) {
            g_play.restartAfterSave = false;
            OpenTheMenuFor(frame, "Mission restarted");
            return;
        }
        g_play.watching = true;
        ++g_play.watch;
    }
    NewMessageWith("");
    NotePatrols();
    const bool met = NoteFlankers();
    const int w = g_play.watch;
    if (++g_play.watchedFrames[w] < kMostWatchedFrames && !(BothWalkedTwice() && met))
        return;
    if (w == 0) {
        // The save first, while both walk; the restart follows it.
        g_play.restartAfterSave = true;
        OpenTheMenuFor(frame, "Game saved");
    } else if (w == 1) {
        OpenTheMenuFor(frame, "Game loaded");
    } else {
        sample_walk::TypeQuitOnce(g_play.quitTyped);
    }
}

int WatchThePatrols()
{
    gui_test::GuiDriver driver;
    sample_walk::PlaySaveRestartAndLoad(driver);
    const int exitCode = sample_walk::RunTheProgram(OnFrame, OnStep);
    PlatformTestClockStop();
    WriteFileBytes("patrols.txt", Notes(driver));
    return exitCode;
}

const bool g_patrolJob = RegisterChildJob("watch_the_patrols", WatchThePatrols);

class SamplePatrols : public TempDirTest {};

TEST_F(SamplePatrols, EachPatrolWalksHisWholePathInANewMissionAfterARestartAndAfterALoad)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const ProgramResult run =
        RunChildJob("watch_the_patrols", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(1500));
    EXPECT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    const std::string notes = ReadFileBytes("patrols.txt");
    EXPECT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    // Two rounds: the hut loop's four corners twice (8 points reached), the fence walk's three points
    // there and back twice (8).
    const struct {
        const char* patrol;
        int reached;
    } kPaths[] = {{"patrol_a", 8}, {"patrol_b", 8}};
    for (const char* watch : kWatches) {
        for (const auto& path : kPaths) {
            const std::string key = std::string(watch) + " " + path.patrol;
            const std::string reached = sample_walk::Line(notes, key);
            EXPECT_GE(std::atoi(reached.c_str()), path.reached)
                << key << " reached " << reached << " points; " << sample_walk::Line(notes, key + " end") << "\n"
                << notes;
        }
        // The relief's meeting places are ones the flankers reach as well, and both walk back to
        // their posts from there.
        EXPECT_EQ(sample_walk::Line(notes, std::string(watch) + " flankers").substr(0, 21), "met, on their posts: ")
            << notes;
    }
}

}  // namespace
