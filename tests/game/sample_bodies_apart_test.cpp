// Bodies hold each other off after the first shot, in a child process on the packed sample: `zintar`
// without arguments; the driver makes a soldier and plays map_01 on the test clock, 50 ms a frame,
// from a fixed tick (so that the play repeats): once in the play mode "TACTICAL" (his mate with him)
// and once in the solo play that "Play" starts (nobody on his side). The player turns to the supply
// crate beside him and fires once, the button held half a second; the shot is heard, and the
// soldiers come to where he stands. For the minute after the click, every frame, no two living
// bodies (the player's and the actors' in the world) stand within 4 units of each other on the
// ground, and the player's eye never stands over the crate's footprint. The soldiers fire at him;
// in the solo play nobody else fires, so a soldier who falls fell to his own side. The player
// cannot be killed (gb_godmode), so that the minute is watched whatever the soldiers do. He holds no
// key after the click, so he stays where he stands unless a body walks into him: in the frames when
// no other body stands within 8 units of him, before or after, his eye travels less than a unit on
// the ground in all (the rifles the soldiers aim at him push him nowhere). "quit" typed at the
// console ends the program; the child notes what it saw in "bodies.txt".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_table.h"
#include "game/player/cursor_pick.h"
#include "game/player/object_use.h"
#include "game/player/player_control.h"
#include "game/view/player_view.h"
#include "map/registry/world_registry.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kStartTick = 4100000;
constexpr DWORD kFrameMs = 50;
constexpr int kAimFrame = 10;               // the player turns to the crate
constexpr int kClickFrame = kAimFrame + 4;  // the button goes down after this frame
constexpr int kHeldFrames = 10;             // and up half a second later
constexpr DWORD kWatchedMs = 60000;         // watched this long after the click
constexpr int kLastFrame = kClickFrame + static_cast<int>(kWatchedMs / kFrameMs);
constexpr int kMostFrames = kLastFrame + 100;
constexpr float kApart = 4.0f;
constexpr float kCrowded = 20.0f;
constexpr float kAlone = 8.0f;  // no other body this near: nothing may move the player
constexpr float kMostLoneTravel = 1.0f;

struct BodiesPlay {
    int frame = 0;
    std::string aim = "none";
    int watchedFrames = 0;
    float closestToPlayer = 1e9f;  // the nearest any soldier came to the player
    // The nearest two living bodies came on the ground, which, and when (ms after the click).
    float nearest = 1e9f;
    std::string nearestPair = "none";
    std::string nearestWhere = "";
    long nearestAt = -1;
    int framesTooNear = 0;
    // Frames whose eye stood over the crate's footprint, and the first of them.
    int framesInCrate = 0;
    long firstInCrateAt = -1;
    // The player's eye on the ground (x, z) and the nearest other body a frame ago; his travel in
    // the frames with no other body within kAlone, before or after, the longest one-frame step of
    // those, when it was made, and how near the nearest soldier stood then.
    bool havePrevious = false;
    float previousEye[2] = {};
    float previousNearest = 0.0f;
    float loneTravel = 0.0f;
    float loneFrameStep = 0.0f;
    long loneFrameStepAt = -1;
    float loneFrameStepNearest = 0.0f;
    std::string crateBox = "none";
    // The rounds the actors other than the player fired in the watched minute, read from each one's
    // weapon frame by frame, and those dead at its end.
    int soldierShots = 0;
    unsigned rounds[64] = {};
    int deadAtTheEnd = 0;
    std::string dead;
    bool typed = false;
};
BodiesPlay g_play;

struct Body {
    const char* name;
    float x, z;
};

float Apart(const Body& a, const Body& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The player's body under his eye, then every other living actor in the world.
int LivingBodies(Body* bodies, int capacity)
{
    const Actor* player = PlayerActor();
    const float* eye = GameGetPlayerPos();
    int count = 0;
    bodies[count++] = {"the player", eye[0], eye[2]};
    for (u32_t i = 0; i < ActorTableCount() && count < capacity; ++i) {
        const Actor* actor = ActorTableGet(i);
        if (!actor || actor == player || actor->isDead)
            continue;
        const Vector3 at = actor->GetPosition();
        bodies[count++] = {actor->name.Text(), at.x, at.z};
    }
    return count;
}

// The rounds each actor but the player fired since the last frame; his weapon read again.
void CountSoldierShots(bool first)
{
    BodiesPlay& play = g_play;
    const Actor* player = PlayerActor();
    for (u32_t i = 0; i < ActorTableCount() && i < 64; ++i) {
        const Actor* actor = ActorTableGet(i);
        if (!actor || actor == player)
            continue;
        const unsigned rounds = sample_walk::RoundsInGun(actor);
        if (!first && rounds < play.rounds[i])
            play.soldierShots += static_cast<int>(play.rounds[i] - rounds);
        play.rounds[i] = rounds;
    }
}

void NoteTheDead()
{
    const Actor* player = PlayerActor();
    for (u32_t i = 0; i < ActorTableCount(); ++i) {
        const Actor* actor = ActorTableGet(i);
        if (!actor || actor == player || !actor->isDead)
            continue;
        ++g_play.deadAtTheEnd;
        g_play.dead += std::string(g_play.dead.empty() ? "" : " ") + actor->name.Text();
    }
}

void Watch(long sinceClick)
{
    BodiesPlay& play = g_play;
    ++play.watchedFrames;
    CountSoldierShots(false);
    Body bodies[64];
    const int count = LivingBodies(bodies, 64);
    bool tooNear = false;
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            const float apart = Apart(bodies[i], bodies[j]);
            tooNear = tooNear || apart < kApart;
            if (i == 0 && apart < play.closestToPlayer)
                play.closestToPlayer = apart;
            if (apart < play.nearest) {
                char where[96];
                std::snprintf(where, sizeof where, "(%.1f, %.1f) and (%.1f, %.1f)", static_cast<double>(bodies[i].x),
                              static_cast<double>(bodies[i].z), static_cast<double>(bodies[j].x),
                              static_cast<double>(bodies[j].z));
                play.nearest = apart;
                play.nearestPair = std::string(bodies[i].name) + " and " + bodies[j].name;
                play.nearestWhere = where;
                play.nearestAt = sinceClick;
            }
        }
    }
    play.framesTooNear += tooNear ? 1 : 0;
    float nearestToPlayer = 1e9f;
    for (int j = 1; j < count; ++j)
        nearestToPlayer = std::fmin(nearestToPlayer, Apart(bodies[0], bodies[j]));
    if (play.havePrevious && nearestToPlayer >= kAlone && play.previousNearest >= kAlone) {
        const float step = std::hypot(bodies[0].x - play.previousEye[0], bodies[0].z - play.previousEye[1]);
        play.loneTravel += step;
        if (step > play.loneFrameStep) {
            play.loneFrameStep = step;
            play.loneFrameStepAt = sinceClick;
            play.loneFrameStepNearest = nearestToPlayer;
        }
    }
    play.havePrevious = true;
    play.previousEye[0] = bodies[0].x;
    play.previousEye[1] = bodies[0].z;
    play.previousNearest = nearestToPlayer;
    Envelope* crate = EnvelopeFind("supplies");
    DynamicObject* crateObject = crate ? ObjectUseBoundObject(crate) : nullptr;
    if (!crateObject)
        return;
    float box[6];
    crateObject->GetGeometryBounds(box);
    char text[96];
    std::snprintf(text, sizeof text, "x %.1f .. %.1f, z %.1f .. %.1f", static_cast<double>(box[0]),
                  static_cast<double>(box[3]), static_cast<double>(box[2]), static_cast<double>(box[5]));
    play.crateBox = text;
    const float* eye = GameGetViewPos();
    if (eye[0] > box[0] && eye[0] < box[3] && eye[2] > box[2] && eye[2] < box[5]) {
        ++play.framesInCrate;
        if (play.firstInCrateAt < 0)
            play.firstInCrateAt = sinceClick;
    }
}

// The hook comes before the frame's control: what is injected here is read by the next frame.
void OnMissionFrame(bool present)
{
    if (!present)
        return;
    BodiesPlay& play = g_play;
    const int frame = ++play.frame;
    if (frame > kClickFrame && frame <= kLastFrame)
        Watch(static_cast<long>(frame - kClickFrame) * static_cast<long>(kFrameMs));
    PlatformTestClockAdvance(kFrameMs);
    Envelope* crate = EnvelopeFind("supplies");
    if (frame == kAimFrame && crate)
        sample_walk::TurnViewTo(ObjectUseBoundObject(crate));
    if (frame == kClickFrame) {
        CountSoldierShots(true);
        play.aim = sample_walk::CursorPick(crate);
        PlatformInjectMouseButton(0, true);
    }
    if (frame == kClickFrame + kHeldFrames)
        PlatformInjectMouseButton(0, false);
    if (!play.typed && frame >= kLastFrame) {
        NoteTheDead();
        sample_walk::TypeQuitOnce(play.typed);
    }
}

void OnMissionStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        PlatformTestClockStart(kStartTick);
    sample_walk::PressAtTheLoadWait(road, step);
}

int PlayTheShot(bool tactical)
{
    gui_test::GuiDriver driver;
    if (tactical) {
        sample_walk::MakeSoldierAndPlayTactical(driver, "shooter");
    } else {
        sample_walk::MakeAndLogInRecruit(driver);
        driver.ClickWhen("MAINMENU", "play");
    }
    const int exitCode = sample_walk::RunTheProgram(OnMissionFrame, OnMissionStep);
    PlatformTestClockStop();
    const BodiesPlay& play = g_play;
    char text[2048];
    std::snprintf(
        text, sizeof text,
        "start tick: %lu\naim: %s\nwatched frames: %d\nclosest to the player: %.2f\nnearest: %.2f\nnearest pair: %s\n"
        "nearest where: %s\nnearest at ms: %ld\nframes too near: %d\ncrate box: %s\nframes in crate: %d\n"
        "first in crate at ms: %ld\nsoldier shots: %d\ndead at the end: %d\ndead: %s\nlone ground travel: %.2f\n"
        "longest lone step: %.2f\nlongest lone step at ms: %ld\nnearest body then: %.2f\n",
        static_cast<unsigned long>(kStartTick), play.aim.c_str(), play.watchedFrames,
        static_cast<double>(play.closestToPlayer), static_cast<double>(play.nearest), play.nearestPair.c_str(),
        play.nearestWhere.c_str(), play.nearestAt, play.framesTooNear, play.crateBox.c_str(), play.framesInCrate,
        play.firstInCrateAt, play.soldierShots, play.deadAtTheEnd, play.dead.c_str(),
        static_cast<double>(play.loneTravel), static_cast<double>(play.loneFrameStep), play.loneFrameStepAt,
        static_cast<double>(play.loneFrameStepNearest));
    WriteFileBytes("bodies.txt", sample_walk::DriverLine(driver) + "\n" + text);
    return exitCode;
}

const bool g_tacticalShot = RegisterChildJob("bodies_apart_after_the_shot", [] { return PlayTheShot(true); });
const bool g_soloShot = RegisterChildJob("bodies_apart_after_the_shot_solo", [] { return PlayTheShot(false); });

struct ShotPlay {
    const char* job;
    bool mateFires;  // the player's mate is there, fires at the outpost and may kill
};

class SampleBodies : public TempDirTest, public testing::WithParamInterface<ShotPlay> {};

TEST_P(SampleBodies, AfterAShotAtTheCrateNoTwoBodiesComeWithin4UnitsAndThePlayerStaysOutOfTheCrate)
{
    std::string error;
    // The player cannot be killed: the soldiers who come may fire at him, and the minute is to be watched.
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const ProgramResult run =
        RunChildJob(GetParam().job, TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(600));
    ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    const std::string notes = ReadFileBytes("bodies.txt");
    std::printf("%s", notes.c_str());
    ASSERT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "aim"), "crate") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "watched frames"), std::to_string(kLastFrame - kClickFrame)) << notes;
    // The shot brings the soldiers to the player: the bodies do crowd.
    EXPECT_LT(std::stof(sample_walk::Line(notes, "closest to the player")), kCrowded)
        << "no soldier came within " << kCrowded << " units of the player, wanted the shot to bring them\n"
        << notes;
    EXPECT_EQ(sample_walk::Line(notes, "frames too near"), "0")
        << "two living bodies came within " << kApart << " units of each other on the ground, wanted never\n"
        << notes;
    EXPECT_EQ(sample_walk::Line(notes, "frames in crate"), "0")
        << "the player's eye stood over the supply crate's footprint, wanted never\n"
        << notes;
    // Holding no key, he moves only when a body walks into him.
    EXPECT_LT(std::stof(sample_walk::Line(notes, "lone ground travel")), kMostLoneTravel)
        << "the player, holding no key, travelled " << sample_walk::Line(notes, "lone ground travel")
        << " units on the ground in frames when no other body stood within " << kAlone << " units of him (wanted under "
        << kMostLoneTravel << "): something but a body shoves him\n"
        << notes;
    // The soldiers who come stand off and fire at him, and not through each other.
    EXPECT_GT(std::stoi(sample_walk::Line(notes, "soldier shots")), 0) << "no soldier fired, wanted them to\n" << notes;
    if (!GetParam().mateFires) {
        EXPECT_EQ(sample_walk::Line(notes, "dead at the end"), "0")
            << "soldiers fell with nobody but their own side firing, wanted none\n"
            << notes;
    }
}

INSTANTIATE_TEST_SUITE_P(Plays, SampleBodies,
                         testing::Values(ShotPlay{"bodies_apart_after_the_shot", true},
                                         ShotPlay{"bodies_apart_after_the_shot_solo", false}),
                         [](const testing::TestParamInfo<ShotPlay>& play) {
                             return std::string(play.param.mateFires ? "Tactical" : "Solo");
                         });

}  // namespace
