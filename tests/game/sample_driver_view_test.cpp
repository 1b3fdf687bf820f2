// The picture the player sees from the driver's seat of the sample's jeep, in the program itself (a
// child process on the packed sample, "-m map_01", its mission on the test clock at 100 ms a frame,
// started at a fixed tick so that a play repeats): he takes the wheel of the jeep by the road, turns it
// with the forward and the steering keys until it faces along the road, brakes, and the screenshot key
// takes two pictures a few frames apart: the view as it is and the same view with the jeep left
// undrawn. What the jeep covers is where the two differ. The child notes in "view.txt" what it did. ZINTAR_KEEP_PICTURE=<prefix> keeps the pictures to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/vehicles/vehicle.h"
#include "core/input/actions.h"
#include "game/game_test_hooks.h"
#include "platform/test_input.h"
#include "platform/win32.h"
#include "support/run_program.h"
#include "support/screenshot_bmp.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kFrameMs = 100;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7800000;
// The frame he takes the wheel in (the mission has settled by then).
constexpr int kTakeFrame = 10;
// The way the road runs by the jeep, on the ground (its points (0, -60) and (220, 120) of the
// sample's map), and how near to it the jeep's front must turn.
constexpr float kRoadX = 220.0f, kRoadZ = 180.0f;
constexpr float kSteerWithin = 2.0f;
constexpr float kBrakeWithin = 18.0f;
constexpr float kAlongDegrees = 10.0f;
constexpr float kStopped = 0.5f;
// The frames after the jeep stopped that the screenshot key goes down in: each picture is taken two
// frames later, as the release is read.
constexpr int kWholeShot = 4;
constexpr int kNoJeepShot = 10;
constexpr int kDoneShots = 16;
constexpr int kMostFrames = 400;
// A pixel counts as changed when a channel moves by more than this (the clouds drift a little
// between the pictures).
constexpr int kChannelTolerance = 24;

enum Step { TAKE, TURN, ROLL_OUT, SHOTS, DONE };

struct ViewPlay {
    int frames = 0;
    Step step = TAKE;
    int stepFrame = 0;
    bool driver = false;
    float offAtStart = 0.0f;  // the turn from the jeep's front to the road's way as he sits down
    float offRoad = -1.0f;    // degrees between the jeep's front and the road as the pictures are taken
    bool quitTyped = false;
    std::string screen;
    std::string note;
    std::string trace;
};
ViewPlay g_play;

std::string Notes()
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframes: %d\ndriver: %s\noff at the start: %.1f\noff the road: %.1f\nquit: "
                  "%s\nscreen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.frames, g_play.driver ? "yes" : "no",
                  static_cast<double>(g_play.offAtStart), static_cast<double>(g_play.offRoad),
                  g_play.quitTyped ? "typed" : "never", g_play.screen.c_str(), g_play.note.c_str());
    return text + ("trace:" + g_play.trace + "\n");
}

void Finish(const char* note = nullptr)
{
    if (note && g_play.note.empty())
        g_play.note = note;
    PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_MOVE_FORWARD), false);
    PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_STRAFE_RIGHT), false);
    PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_STRAFE_LEFT), false);
    PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_MOVE_BACKWARD), false);
    g_play.step = DONE;
    sample_walk::TypeQuitOnce(g_play.quitTyped);
}

void Next(Step step)
{
    g_play.step = step;
    g_play.stepFrame = g_play.frames;
}

// The turn from the way the jeep's frame points on the ground to the road's way, in degrees (positive
// to the right).
float OffTheRoad(const Vehicle* jeep)
{
    const Vector3 length = jeep->GetLengthAxis();
    const float front = std::atan2(-length.x, -length.z), road = std::atan2(kRoadX, kRoadZ);
    return std::remainder(road - front, 6.2831853f) * 57.29578f;
}

// The steering key held towards the road's way (the jeep turns only while it moves).
void SteerAlong(const Vehicle* jeep)
{
    const float off = OffTheRoad(jeep);
    PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_STRAFE_RIGHT), off > kSteerWithin);
    PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_STRAFE_LEFT), off < -kSteerWithin);
}

void Play(Actor* player, Vehicle* jeep, int frame)
{
    const int in = frame - g_play.stepFrame;
    const int forward = sample_walk::KeyBoundTo(ACTION_MOVE_FORWARD);
    const int backward = sample_walk::KeyBoundTo(ACTION_MOVE_BACKWARD);
    switch (g_play.step) {
        case TAKE:
            g_play.driver = sample_walk::TakeTheWheel(player, jeep);
            if (!g_play.driver) {
                Finish("the player did not take the driver's seat");
                break;
            }
            g_play.offAtStart = OffTheRoad(jeep);
            PlatformInjectKey(forward, true);
            Next(TURN);
            break;
        case TURN:
            g_play.trace += " " + std::to_string(static_cast<int>(OffTheRoad(jeep)));
            SteerAlong(jeep);
            if (std::fabs(OffTheRoad(jeep)) < kBrakeWithin) {
                // Straight on, and the brake down until the jeep stands.
                PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_STRAFE_RIGHT), false);
                PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_STRAFE_LEFT), false);
                PlatformInjectKey(forward, false);
                PlatformInjectKey(backward, true);
                Next(ROLL_OUT);
            }
            break;
        case ROLL_OUT:
            if (jeep->GetSpeed() < kStopped)
                PlatformInjectKey(backward, false);
            if (in > 5 && jeep->GetSpeed() < kStopped) {
                g_play.offRoad = std::fabs(OffTheRoad(jeep));
                Next(SHOTS);
            }
            break;
        case SHOTS: {
            const int key = sample_walk::KeyBoundTo(ACTION_SCREENSHOT);
            for (int at : {kWholeShot, kNoJeepShot})
                sample_walk::TapKeyAt(key, in, at);
            if (in == kNoJeepShot - 1)
                jeep->SetDrawn(false);
            if (in >= kDoneShots)
                Finish();
            break;
        }
        case DONE:
            break;
    }
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "view.txt", Notes);
    if (frame < kTakeFrame || g_play.quitTyped)
        return;
    const sample_walk::PlayerAndJeep found = sample_walk::FindPlayerAndJeep();
    if (!found) {
        Finish("the player or the jeep is missing");
        return;
    }
    Play(found.player, found.jeep, frame);
    if (g_play.step == ROLL_OUT)
        g_play.trace += " r" + std::to_string(static_cast<int>(OffTheRoad(found.jeep)));
    if (frame >= kMostFrames)
        Finish("the play ran out of frames");
}

int PlayTheView()
{
    g_play = ViewPlay();
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, "view.txt", Notes);
}

const bool g_viewJob = RegisterChildJob("player_looks_out_of_the_jeep", PlayTheView);

bool Changed(const ScreenshotBmp& a, const ScreenshotBmp& b, int x, int y)
{
    const std::array<int, 3> p = a.Pixel(x, y), q = b.Pixel(x, y);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - q[c]) > kChannelTolerance)
            return true;
    }
    return false;
}

class SampleDriverView : public TempDirTest {};

TEST_F(SampleDriverView, FromTheWheelFacingAlongTheRoadTheDriverSeesTheLandAndTheSky)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const std::string notes = sample_walk::RunPlayNotes("player_looks_out_of_the_jeep", TempPath(), "view.txt");
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "driver"), "yes") << notes;
    ASSERT_LT(sample_walk::Decimal(notes, "off the road"), kAlongDegrees)
        << "degrees between the jeep's front and the road as the pictures were taken\n"
        << notes;
    const std::vector<std::filesystem::path> shots = ScreenshotFiles();
    ASSERT_EQ(shots.size(), 2u) << "wanted two screenshots: the view and the view without the jeep\n" << notes;
    // ZINTAR_KEEP_PICTURE=<prefix> keeps the two pictures as <prefix>0.bmp and <prefix>1.bmp to look at.
    if (const char* keep = std::getenv("ZINTAR_KEEP_PICTURE")) {
        for (size_t i = 0; i < shots.size(); ++i)
            std::filesystem::copy_file(shots[i], keep + std::to_string(i) + ".bmp",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    ScreenshotBmp whole, noJeep;
    ASSERT_TRUE(whole.Read(shots[0]) && noJeep.Read(shots[1])) << notes;
    ASSERT_TRUE(whole.width == noJeep.width && whole.height == noJeep.height);
    const int w = whole.width, h = whole.height;
    // What the jeep covers, over the whole picture.
    int jeep = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            jeep += Changed(whole, noJeep, x, y);
    }
    const double open = 1.0 - static_cast<double>(jeep) / (w * h);
    EXPECT_GE(open, 2.0 / 3.0) << "the jeep itself covers " << jeep << " of the " << w * h
                               << " pixels of the driver's picture; wanted the land and the sky over two thirds or "
                                  "more of it";
}

}  // namespace
