// Every frame drawn whole from the driver's seat of the sample's jeep while it drives, in the program
// itself (a child process on the packed sample, "-m map_01", its mission on the test clock at 100 ms a
// frame, started at a fixed tick so that a play repeats). The game leaves the back buffer uncleared and
// has the sky cover it; here each frame is cleared to a marker colour first, so a pixel that still
// shows the marker in a screenshot is one the frame did not draw, one that would have kept an earlier
// frame's picture. He takes the wheel, a picture is taken parked, then he drives with the forward key
// held and the steering keys in turn, out across the land and its slopes, and the screenshot key takes
// a picture every few frames. The child notes in "frames.txt" where the jeep was at each picture.
// ZINTAR_KEEP_PICTURE=<prefix> keeps the pictures to look at.
#include <gtest/gtest.h>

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
#include "render/device/frame.h"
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
// The clear colour of every frame: magenta, alpha 0 so that the frame's begin clears to it.
constexpr DWORD kMarker = 0x00FF00FFu;
// Frames of the seated play at which the screenshot key goes down (each picture is taken two frames
// later, as the release is read): one parked, then while driving. The forward key goes down after the
// parked picture; the steering key changes side every kSteerFrames.
constexpr int kParkedShot = 4;
constexpr int kDriveFrom = 8;
constexpr int kDriveShots[] = {18, 30, 42, 54, 66, 78};
constexpr int kSteerFrames = 16;
constexpr int kDoneFrame = 84;
constexpr int kShots = 1 + static_cast<int>(sizeof kDriveShots / sizeof kDriveShots[0]);
constexpr int kMostFrames = 200;

struct FramesPlay {
    int frames = 0;
    int seatedFrom = -1;  // the frame he took the wheel in
    bool driver = false;
    bool quitTyped = false;
    float mostDriven = 0.0f;  // units on the ground from where the jeep stood
    float mostTilt = 0.0f;    // degrees between the jeep's up and the vertical
    Vector3 jeepFrom = {};
    std::string shots;  // a line per picture: where the jeep was
    std::string screen;
    std::string note;
};
FramesPlay g_play;

std::string Notes()
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframes: %d\ndriver: %s\nmost driven: %.1f\nmost tilt: %.1f\nquit: %s\nscreen: "
                  "%s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.frames, g_play.driver ? "yes" : "no",
                  static_cast<double>(g_play.mostDriven), static_cast<double>(g_play.mostTilt),
                  g_play.quitTyped ? "typed" : "never", g_play.screen.c_str(), g_play.note.c_str());
    return text + g_play.shots;
}

void Finish(const char* note = nullptr)
{
    if (note && g_play.note.empty())
        g_play.note = note;
    for (int action : {ACTION_MOVE_FORWARD, ACTION_STRAFE_LEFT, ACTION_STRAFE_RIGHT})
        PlatformInjectKey(sample_walk::KeyBoundTo(action), false);
    sample_walk::TypeQuitOnce(g_play.quitTyped);
}

float Tilt(const Vehicle* jeep)
{
    const Vector3 up = jeep->GetNormalAxis();
    const float length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    return length > 0.0f ? std::acos(std::fmin(1.0f, std::fabs(up.y) / length)) * 57.29578f : 0.0f;
}

void NoteShot(const char* what, const Vehicle* jeep)
{
    const Vector3 at = jeep->GetPosition();
    char line[200];
    std::snprintf(line, sizeof line,
                  "shot: %s, jeep at (%.1f, %.1f), %.1f units from where it stood, speed %.1f, "
                  "tilt %.1f\n",
                  what, static_cast<double>(at.x), static_cast<double>(at.z),
                  static_cast<double>(std::hypot(at.x - g_play.jeepFrom.x, at.z - g_play.jeepFrom.z)),
                  static_cast<double>(jeep->GetSpeed()), static_cast<double>(Tilt(jeep)));
    g_play.shots += line;
}

void Play(Actor* player, Vehicle* jeep, int in)
{
    const int screenshot = sample_walk::KeyBoundTo(ACTION_SCREENSHOT);
    if (in == 0) {
        g_play.driver = sample_walk::TakeTheWheel(player, jeep);
        if (!g_play.driver)
            Finish("the player did not take the driver's seat");
        g_play.jeepFrom = jeep->GetPosition();
        return;
    }
    sample_walk::TapKeyAt(screenshot, in, kParkedShot);
    if (in == kParkedShot + 2)
        NoteShot("parked", jeep);
    for (int at : kDriveShots) {
        sample_walk::TapKeyAt(screenshot, in, at);
        if (in == at + 2)
            NoteShot("driving", jeep);
    }
    if (in >= kDriveFrom && in < kDoneFrame) {
        PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_MOVE_FORWARD), true);
        const bool right = (in - kDriveFrom) / kSteerFrames % 2 == 0;
        PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_STRAFE_RIGHT), right);
        PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_STRAFE_LEFT), !right);
        const Vector3 at = jeep->GetPosition();
        g_play.mostDriven =
            std::fmax(g_play.mostDriven, std::hypot(at.x - g_play.jeepFrom.x, at.z - g_play.jeepFrom.z));
        g_play.mostTilt = std::fmax(g_play.mostTilt, Tilt(jeep));
    }
    if (in == kDoneFrame)
        Finish();
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "frames.txt", Notes);
    if (frame < kTakeFrame || g_play.quitTyped)
        return;
    const sample_walk::PlayerAndJeep found = sample_walk::FindPlayerAndJeep();
    if (!found) {
        Finish("the player or the jeep is missing");
        return;
    }
    if (g_play.seatedFrom < 0)
        g_play.seatedFrom = frame;
    Play(found.player, found.jeep, frame - g_play.seatedFrom);
    if (frame >= kMostFrames)
        Finish("the play ran out of frames");
}

// After the game frame has set its own clear colour and before the frame begins.
void ClearToTheMarker()
{
    RenderSetClearColor(kMarker);
}

int PlayTheFrames()
{
    g_play = FramesPlay();
    GameTestHooks hooks;
    hooks.frame = OnFrame;
    hooks.simulated = ClearToTheMarker;
    return sample_walk::PlayAndNote(kClockStart, hooks, &g_play.screen, "frames.txt", Notes);
}

const bool g_framesJob = RegisterChildJob("driver_frames_drawn_whole", PlayTheFrames);

bool IsMarker(const ScreenshotBmp& shot, int x, int y)
{
    const std::array<int, 3> p = shot.Pixel(x, y);
    return p[0] >= 250 && p[1] <= 5 && p[2] >= 250;
}

// The n-th "shot:" line of the notes.
std::string ShotLine(const std::string& notes, int n)
{
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = notes.find("shot: ", at);
        if (at == std::string::npos)
            return "(no note)";
        if (i < n)
            at += 6;
    }
    return notes.substr(at + 6, notes.find('\n', at) - at - 6);
}

class SampleDriverFrames : public TempDirTest {};

TEST_F(SampleDriverFrames, DrivingAndTurningEveryFrameFromTheWheelIsDrawnWholeSkyAndLand)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const std::string notes = sample_walk::RunPlayNotes("driver_frames_drawn_whole", TempPath(), "frames.txt");
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "driver"), "yes") << notes;
    // Far enough that the jeep leaves the parked spot well behind, over the land's slopes.
    EXPECT_GT(sample_walk::Decimal(notes, "most driven"), 40.0f) << notes;
    EXPECT_GT(sample_walk::Decimal(notes, "most tilt"), 2.0f) << notes;
    const std::vector<std::filesystem::path> shots = ScreenshotFiles();
    ASSERT_EQ(static_cast<int>(shots.size()), kShots) << "wanted one picture parked and one at each drive shot\n"
                                                      << notes;
    for (size_t i = 0; i < shots.size(); ++i) {
        if (const char* keep = std::getenv("ZINTAR_KEEP_PICTURE"))
            std::filesystem::copy_file(shots[i], keep + std::to_string(i) + ".bmp",
                                       std::filesystem::copy_options::overwrite_existing);
        ScreenshotBmp shot;
        ASSERT_TRUE(shot.Read(shots[i])) << shots[i];
        int undrawn = 0, upper = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const bool marker = IsMarker(shot, x, y);
                undrawn += marker;
                upper += marker && y < shot.height / 2;
            }
        }
        EXPECT_EQ(undrawn, 0) << "picture " << i << " (" << ShotLine(notes, static_cast<int>(i)) << "): " << undrawn
                              << " of its " << shot.width * shot.height << " pixels were not drawn in the frame ("
                              << upper << " of them in the upper half, the sky's part); wanted every pixel drawn, "
                              << "the sky over the sky's part\n"
                              << notes;
    }
}

}  // namespace
