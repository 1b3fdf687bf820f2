// The sample's jeep as a player meets it, in the program itself (a child process on the packed sample,
// "-m map_01", its mission on the test clock at 100 ms a frame, started at a fixed tick so that a play
// repeats), with keys and the mouse only: he turns to the jeep by the road and walks to it, looks at it
// and uses it (the use key held, a left click), drives it 30 units or more with the forward key, lets
// it roll out, looks at himself from outside (the third-person view) and opens the satellite view and
// closes it again, then leaves with the drop key and walks off on foot. The child notes in "jeep.txt"
// what each step came to, and the worst angles of his seated body against the jeep's own axes, as a
// frame begins (the last one drawn whole): in first person, from outside, and with the satellite view
// up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "actors/vehicles/vehicle.h"
#include "core/input/actions.h"
#include "game/game_state.h"
#include "game/game_test_hooks.h"
#include "game/view/player_view.h"
#include "platform/d3dx8_math.h"
#include "platform/test_input.h"
#include "platform/win32.h"
#include "render/render_cvars.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_vectors.h"
#include "tests/game/sample_walk.h"
#include "world/nodes/graph_node.h"

namespace {

constexpr DWORD kFrameMs = 100;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7800000;
constexpr int kSettleFrames = 10;
constexpr int kMostFrames = 900;
// The player walks until his feet are this near the jeep's middle on the ground (world units).
constexpr float kNearEnough = 30.0f;
// How far the jeep is driven, and the speed below which it counts as stopped (the drop key leaves
// below 3).
constexpr float kDriveUnits = 30.0f;
constexpr float kStopped = 0.5f;
// Frames watched from outside and with the satellite view up.
constexpr int kLookFrames = 12;

enum Step { TURN, WALK, AIM, USE, SEATED, DRIVE, ROLL_OUT, OUTSIDE, SATELLITE, LEAVE, WALK_OFF, DONE };
const char* const kStepNames[] = {"turn",     "walk",    "aim",       "use",   "seated",   "drive",
                                  "roll out", "outside", "satellite", "leave", "walk off", "done"};

struct Worst {
    int frames = 0;
    float up = -1.0f;     // degrees between his body's up and the jeep's
    float front = -1.0f;  // degrees between his body's front and the jeep's
    std::string at;       // the step and frame of the worst front
};

struct JeepPlay {
    int frames = 0;
    Step step = TURN;
    int stepFrame = 0;  // the frame the step began
    bool quitTyped = false;
    std::string screen;
    std::string note;
    Vector3 jeepFrom = {};
    float driven = 0.0f;    // units the jeep travelled on the ground from where it stood
    float topSpeed = 0.0f;  // while driven
    bool seated = false;
    bool driver = false;
    std::string hiddenOutside = "no";  // the first frame seen from outside that did not draw his seated body
    bool left = false;
    float leftSpeed = -1.0f;
    float walkedOff = 0.0f;  // units his feet went on foot after leaving
    Vector3 leftAt = {};
    Worst firstPerson, outside, satellite;
};
JeepPlay g_play;

using world_vectors::Apply;
using world_vectors::Degrees;

void Next(Step step)
{
    g_play.step = step;
    g_play.stepFrame = g_play.frames;
}

void Finish(const char* note = nullptr)
{
    if (note && g_play.note.empty())
        g_play.note = std::string(note) + " (step " + kStepNames[g_play.step] + ")";
    PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_MOVE_FORWARD), false);
    sample_walk::TypeQuitOnce(g_play.quitTyped);
}

// His body as drawn last, against the jeep's axes: the soldier meshes are laid with up -z and front -y.
void Measure(Actor* player, const Vehicle* jeep, Worst& worst)
{
    D3DXMATRIX body;
    ActorBodyNode(player)->UpdateTransform(&body);
    const float up = Degrees(Apply(body, {0.0f, 0.0f, -1.0f}, true), jeep->GetNormalAxis());
    // Its front: the way its frame points, not the driving direction, which the front wheels' angle turns.
    const Vector3 length = jeep->GetLengthAxis();
    const float front = Degrees(Apply(body, {0.0f, -1.0f, 0.0f}, true), {-length.x, -length.y, -length.z});
    if (front > worst.front) {
        worst.front = front;
        worst.at = std::string(kStepNames[g_play.step]) + ", frame " + std::to_string(g_play.frames);
    }
    worst.up = std::fmax(worst.up, up);
    ++worst.frames;
}

// Seen from outside his seated body is drawn, and as it sits.
void MeasureOutside(Actor* player, const Vehicle* jeep)
{
    Measure(player, jeep, g_play.outside);
    if (!player->drawn && g_play.hiddenOutside == "no")
        g_play.hiddenOutside = std::string(kStepNames[g_play.step]) + ", frame " + std::to_string(g_play.frames);
}

std::string WorstLines(const char* view, const Worst& worst)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s frames: %d\n%s worst up: %.1f\n%s worst front: %.1f (%s)\n", view,
                  worst.frames, view, static_cast<double>(worst.up), view, static_cast<double>(worst.front),
                  worst.at.c_str());
    return text;
}

std::string Notes()
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframes: %d\nstep: %s\nseated: %s\ndriver: %s\ntop speed: %.2f\ndriven: %.1f\n"
                  "left: %s\nspeed at leaving: %.2f\nwalked off: %.1f\nhidden outside: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.frames, kStepNames[g_play.step],
                  g_play.seated ? "yes" : "no", g_play.driver ? "yes" : "no", static_cast<double>(g_play.topSpeed),
                  static_cast<double>(g_play.driven), g_play.left ? "yes" : "no", static_cast<double>(g_play.leftSpeed),
                  static_cast<double>(g_play.walkedOff), g_play.hiddenOutside.c_str());
    return text + WorstLines("first person", g_play.firstPerson) + WorstLines("outside", g_play.outside) +
           WorstLines("satellite", g_play.satellite) + "quit: " + (g_play.quitTyped ? "typed" : "never") +
           "\nscreen: " + g_play.screen + "\nnote: " + g_play.note + "\n";
}

void Play(Actor* player, Vehicle* jeep, int frame)
{
    const int in = frame - g_play.stepFrame;  // frames since the step began
    const int forward = sample_walk::KeyBoundTo(ACTION_MOVE_FORWARD);
    float yaw = 0.0f, pitch = 0.0f;
    switch (g_play.step) {
        case TURN:
            sample_walk::Towards(jeep, yaw, pitch);
            if (sample_walk::LookTowards(yaw, 0.0f)) {
                PlatformInjectKey(forward, true);
                Next(WALK);
            } else if (in > 60) {
                Finish("he never turned to the jeep");
            }
            break;
        case WALK:
            // Kept on the jeep's middle as he goes.
            sample_walk::Towards(jeep, yaw, pitch);
            sample_walk::LookTowards(yaw, 0.0f);
            if (sample_walk::Flat(player->GetPosition(), jeep->GetPosition()) < kNearEnough) {
                PlatformInjectKey(forward, false);
                Next(AIM);
            } else if (in > 200) {
                Finish("he never reached the jeep");
            }
            break;
        case AIM:
            sample_walk::Towards(jeep, yaw, pitch);
            if (in > 5 && sample_walk::LookTowards(yaw, pitch))
                Next(USE);
            else if (in > 60)
                Finish("he never looked at the jeep");
            break;
        case USE: {
            // The use key down, a left click, the key up.
            const int use = sample_walk::KeyBoundTo(ACTION_QUICKMODE);
            if (in == 1)
                PlatformInjectKey(use, true);
            else if (in == 3)
                PlatformInjectMouseButton(0, true);
            else if (in == 4)
                PlatformInjectMouseButton(0, false);
            else if (in == 6)
                PlatformInjectKey(use, false);
            else if (in == 8) {
                g_play.seated = player->inVehicle && player->vehicle == jeep && g_game.playerVehicle == jeep;
                g_play.driver = player->IsDriver();
                if (!g_play.seated || !g_play.driver) {
                    Finish("the use on the jeep did not seat him at its wheel");
                    break;
                }
                g_play.jeepFrom = jeep->GetPosition();
                Next(SEATED);
            }
            break;
        }
        case SEATED:
            // Seated a second in first person, then off.
            Measure(player, jeep, g_play.firstPerson);
            if (in == 10) {
                PlatformInjectKey(forward, true);
                Next(DRIVE);
            }
            break;
        case DRIVE:
            Measure(player, jeep, g_play.firstPerson);
            g_play.driven = sample_walk::Flat(jeep->GetPosition(), g_play.jeepFrom);
            g_play.topSpeed = std::fmax(g_play.topSpeed, jeep->GetSpeed());
            if (g_play.driven >= kDriveUnits + 10.0f) {
                PlatformInjectKey(forward, false);
                Next(ROLL_OUT);
            } else if (in > 200) {
                Finish("the forward key did not drive the jeep far enough");
            }
            break;
        case ROLL_OUT:
            Measure(player, jeep, g_play.firstPerson);
            g_play.driven = sample_walk::Flat(jeep->GetPosition(), g_play.jeepFrom);
            if (jeep->GetSpeed() < kStopped && in > 5) {
                gbthirdperson.SetBool(true);
                Next(OUTSIDE);
            } else if (in > 300) {
                Finish("the jeep never stopped");
            }
            break;
        case OUTSIDE:
            // The first frame drawn from outside is the one before the second of this step; the
            // satellite key, down in frame kLookFrames, is read up in frame kLookFrames + 2 and opens
            // the view there.
            if (in >= 2 && in <= kLookFrames + 2)
                MeasureOutside(player, jeep);
            sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_SATCAM), in, kLookFrames);
            if (in == kLookFrames + 3) {
                if (!g_game.satelliteView) {
                    Finish("the satellite key did not open the satellite view");
                    break;
                }
                Measure(player, jeep, g_play.satellite);
                Next(SATELLITE);
            }
            break;
        case SATELLITE:
            // The frame that closes the satellite view runs its control, not the seat's, and draws the
            // body as the satellite view's drawing left it, hidden; from the next on he is seen from
            // outside again.
            if (in <= kLookFrames + 2)
                Measure(player, jeep, g_play.satellite);
            else if (in >= kLookFrames + 4)
                MeasureOutside(player, jeep);
            sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_SATCAM), in, kLookFrames);
            if (in == kLookFrames + 3 && g_game.satelliteView) {
                Finish("the satellite key did not close the satellite view");
                break;
            }
            if (in == kLookFrames + 6) {
                gbthirdperson.SetBool(false);
                Next(LEAVE);
            }
            break;
        case LEAVE: {
            const int drop = sample_walk::KeyBoundTo(ACTION_DROP_WEAPON);
            if (in == 2) {
                g_play.leftSpeed = jeep->GetSpeed();
                PlatformInjectKey(drop, true);
            } else if (in == 3) {
                PlatformInjectKey(drop, false);
            } else if (in == 5) {
                g_play.left = !player->inVehicle && g_game.playerVehicle == nullptr && !jeep->seats[0].occupant;
                if (!g_play.left) {
                    Finish("the drop key did not take him out of the jeep");
                    break;
                }
                g_play.leftAt = player->GetPosition();
                PlatformInjectKey(forward, true);
                Next(WALK_OFF);
            }
            break;
        }
        case WALK_OFF:
            g_play.walkedOff = sample_walk::Flat(player->GetPosition(), g_play.leftAt);
            if (in == 15) {
                PlatformInjectKey(forward, false);
                Next(DONE);
                Finish();
            }
            break;
        case DONE:
            break;
    }
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "jeep.txt", Notes);
    if (frame < kSettleFrames || g_play.quitTyped)
        return;
    const sample_walk::PlayerAndJeep found = sample_walk::FindPlayerAndJeep();
    if (!found) {
        Finish("the player or the jeep is missing");
        return;
    }
    if (frame == kSettleFrames) {
        g_play.stepFrame = frame;
        return;
    }
    Play(found.player, found.jeep, frame);
    if (frame >= kMostFrames)
        Finish("the play ran out of frames");
}

int PlayTheJeep()
{
    g_play = JeepPlay();
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, "jeep.txt", Notes);
}

const bool g_jeepJob = RegisterChildJob("player_drives_the_jeep", PlayTheJeep);

class SampleJeep : public TempDirTest {};

TEST_F(SampleJeep, APlayerWalksToTheJeepUsesItDrivesItAndLeavesItByKeysOnly)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const std::string notes = sample_walk::RunPlayNotes("player_drives_the_jeep", TempPath(), "jeep.txt");
    EXPECT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "seated"), "yes")
        << "the use (the use key held, a left click) on the jeep did not seat him\n"
        << notes;
    EXPECT_GE(sample_walk::Decimal(notes, "driven"), kDriveUnits)
        << "units the jeep travelled under the forward key; wanted 30 or more\n"
        << notes;
    EXPECT_EQ(sample_walk::Line(notes, "left"), "yes") << "the drop key, the jeep stopped, did not take him out\n"
                                                       << notes;
    EXPECT_GT(sample_walk::Decimal(notes, "walked off"), 10.0f)
        << "units he walked on foot after leaving the jeep; wanted over 10\n"
        << notes;
    struct View {
        const char* name;
        int wantedFrames;
    };
    const View views[] = {{"first person", 20}, {"outside", kLookFrames}, {"satellite", kLookFrames}};
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        const std::string name = view.name;
        EXPECT_GE(sample_walk::Number(notes, (name + " frames").c_str()), view.wantedFrames) << notes;
        EXPECT_LT(sample_walk::Decimal(notes, (name + " worst up").c_str()), 10.0f)
            << "degrees between his seated body's up and the jeep's (" << name << "); wanted within 10 in every frame\n"
            << notes;
        EXPECT_LT(sample_walk::Decimal(notes, (name + " worst front").c_str()), 10.0f)
            << "degrees between the way his seated body faces and the jeep's front (" << name
            << "); wanted within 10 in every frame\n"
            << notes;
    }
    EXPECT_EQ(sample_walk::Line(notes, "hidden outside"), "no")
        << "his seated body was not drawn in the view from outside\n"
        << notes;
}

}  // namespace
