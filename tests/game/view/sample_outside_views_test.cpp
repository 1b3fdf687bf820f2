// The view from outside (gbthirdperson) and the satellite view of the sample mission, in the program
// itself (a child process on the packed sample, "-m map_01", its mission on the test clock at 100 ms
// a frame, started at a fixed tick so that a play repeats): on foot, then seated at the jeep's wheel,
// the player opens the satellite view in first person and closes it, turns the view from outside on
// with its orbit camera looking down over him at the ground behind him, opens the satellite view
// again and closes it. The satellite and the screenshot keys are pressed as a player presses them; the child notes in
// "views.txt" what each picture shows and whether his body was drawn in the frame that closed the
// satellite view from outside. ZINTAR_KEEP_PICTURES=<folder> keeps the pictures to look at.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/vehicles/vehicle.h"
#include "core/input/actions.h"
#include "game/game_cvars.h"
#include "game/game_state.h"
#include "game/game_test_hooks.h"
#include "game/view/player_view.h"
#include "game/view/screenshot.h"
#include "platform/test_input.h"
#include "platform/win32.h"
#include "render/camera.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/screenshot_bmp.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "tests/game/sample_walk.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kFrameMs = 100;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7800000;
constexpr int kSettleFrames = 10;
constexpr int kMostFrames = 400;
// Frames a key or a picture may take before the play gives up on it.
constexpr int kPatience = 20;
constexpr float kPi = 3.1415927f;
const std::string kSample = TestDataDir() + "/../../data/sample/";

// One road through the views: the satellite view from first person and back, the view from outside,
// the satellite view from there and back. The pictures are taken in this order.
enum Step {
    SETTLE,
    OPEN_FIRST,
    SHOOT_ABOVE_FIRST,
    CLOSE_FIRST,
    TURN_OUTSIDE,
    SHOOT_OUTSIDE,
    OPEN_OUTSIDE,
    SHOOT_ABOVE_OUTSIDE,
    CLOSE_OUTSIDE,
    SHOOT_BACK,
    ROAD_DONE,
};
const char* const kStepNames[] = {"settle",        "open first",    "above first",  "close first",
                                  "outside",       "shoot outside", "open outside", "above outside",
                                  "close outside", "back outside",  "road done"};
const char* const kRoads[] = {"on foot", "seated"};

struct ViewsPlay {
    int frames = 0;
    int road = 0;
    Step step = SETTLE;
    int stepFrame = 0;
    u32_t shotsBefore = 0;
    bool quitTyped = false;
    std::string pictures;  // what each picture shows, in the order taken
    std::string bodyAfterClosing[2] = {"not seen", "not seen"};
    std::string screen;
    std::string note;
};
ViewsPlay g_play;

void Next(Step step)
{
    g_play.step = step;
    g_play.stepFrame = g_play.frames;
}

void Finish(const char* note = nullptr)
{
    if (note && g_play.note.empty())
        g_play.note = std::string(note) + " (" + kRoads[g_play.road] + ", step " + kStepNames[g_play.step] + ")";
    gbthirdperson.SetBool(false);
    sample_walk::TypeQuitOnce(g_play.quitTyped);
}

std::string Notes()
{
    return "frames: " + std::to_string(g_play.frames) + "\npictures: " + g_play.pictures +
           "\nbody after closing on foot: " + g_play.bodyAfterClosing[0] +
           "\nbody after closing seated: " + g_play.bodyAfterClosing[1] +
           "\nquit: " + (g_play.quitTyped ? "typed" : "never") + "\nscreen: " + g_play.screen +
           "\nnote: " + g_play.note + "\n";
}

// The key down in the step's first frame (the one after the frame that began it) and up in the next.
void TapInStep(int action, int in)
{
    sample_walk::TapKeyAt(sample_walk::KeyBoundTo(action), in, 1);
}

// The satellite key tapped; the step ends once the view is as wanted.
bool SatelliteKey(int in, bool open)
{
    TapInStep(ACTION_SATCAM, in);
    if ((g_game.satelliteView != 0) == open)
        return true;
    if (in > kPatience)
        Finish(open ? "the satellite key did not open the satellite view" : "the satellite key did not close it");
    return false;
}

// The screenshot key tapped after a few frames of the view; the step ends once the picture is saved,
// noted with what the view was.
bool Shoot(int in, const char* shows)
{
    if (in < 3)
        return false;
    if (in == 3)
        g_play.shotsBefore = GameScreenshotCount();
    sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_SCREENSHOT), in, 3);
    if (GameScreenshotCount() > g_play.shotsBefore) {
        g_play.pictures += std::string(g_play.pictures.empty() ? "" : ", ") + shows;
        return true;
    }
    if (in > kPatience)
        Finish("the screenshot key took no picture");
    return false;
}

// The orbit camera looks down over him at the ground behind him, away from his heading: from 30
// units before him along his heading (on foot the view's, seated the jeep's front) and, at orbit
// pitch 0, as high again, the steepest it goes. His own view would see none of that ground.
void OrbitOverTheGroundBehind(const Actor* player)
{
    float heading = GameGetYaw();
    if (player->inVehicle && player->vehicle) {
        const Vector3 front = player->vehicle->GetDirection();
        heading = std::atan2(front.x, front.z);
    }
    g_camera.thirdPersonYaw = heading;
    g_camera.thirdPersonPitch = 0.0f;
}

void Play(Actor* player, Vehicle* jeep)
{
    const int in = g_play.frames - g_play.stepFrame;
    const bool seated = g_play.road == 1;
    switch (g_play.step) {
        case SETTLE:
            if (in == 1 && seated) {
                if (!sample_walk::TakeTheWheel(player, jeep))
                    Finish("the player did not take the jeep's driver's seat");
            }
            if (in == 5)
                Next(OPEN_FIRST);
            break;
        case OPEN_FIRST:
            if (SatelliteKey(in, true))
                Next(SHOOT_ABOVE_FIRST);
            break;
        case SHOOT_ABOVE_FIRST:
            if (Shoot(in, seated ? "above first seated" : "above first on foot"))
                Next(CLOSE_FIRST);
            break;
        case CLOSE_FIRST:
            if (SatelliteKey(in, false))
                Next(TURN_OUTSIDE);
            break;
        case TURN_OUTSIDE:
            gbthirdperson.SetBool(true);
            OrbitOverTheGroundBehind(player);
            Next(SHOOT_OUTSIDE);
            break;
        case SHOOT_OUTSIDE:
            if (Shoot(in, seated ? "outside seated" : "outside on foot"))
                Next(OPEN_OUTSIDE);
            break;
        case OPEN_OUTSIDE:
            if (SatelliteKey(in, true))
                Next(SHOOT_ABOVE_OUTSIDE);
            break;
        case SHOOT_ABOVE_OUTSIDE:
            if (Shoot(in, seated ? "above outside seated" : "above outside on foot"))
                Next(CLOSE_OUTSIDE);
            break;
        case CLOSE_OUTSIDE:
            // The first frame begun with the view closed follows the one that closed it and drew.
            if (SatelliteKey(in, false)) {
                g_play.bodyAfterClosing[g_play.road] = player->drawn ? "drawn" : "hidden";
                Next(SHOOT_BACK);
            }
            break;
        case SHOOT_BACK:
            if (Shoot(in, seated ? "back outside seated" : "back outside on foot"))
                Next(ROAD_DONE);
            break;
        case ROAD_DONE:
            gbthirdperson.SetBool(false);
            if (seated) {
                Finish();
            } else {
                g_play.road = 1;
                Next(SETTLE);
            }
            break;
    }
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "views.txt", Notes);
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
    Play(found.player, found.jeep);
    if (frame >= kMostFrames)
        Finish("the play ran out of frames");
}

int PlayTheViews()
{
    g_play = ViewsPlay();
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, "views.txt", Notes);
}

const bool g_viewsJob = RegisterChildJob("outside_and_satellite_views", PlayTheViews);

// The share of the picture's pixels, in percent, that pass the test.
template <typename Test>
double PercentOf(const ScreenshotBmp& picture, Test test)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            count += test(x, y) ? 1 : 0;
    return count * 100.0 / (picture.width * picture.height);
}

// The share of pixels that differ between two pictures of one size by more than a shade.
double PercentDiffering(const ScreenshotBmp& a, const ScreenshotBmp& b)
{
    return PercentOf(a, [&](int x, int y) {
        const std::array<int, 3> p = a.Pixel(x, y), q = b.Pixel(x, y);
        return std::abs(p[0] - q[0]) > 24 || std::abs(p[1] - q[1]) > 24 || std::abs(p[2] - q[2]) > 24;
    });
}

class SampleOutsideViews : public TempDirTest {};

TEST_F(SampleOutsideViews, TheOrbitCameraDrawsAllTheLandItSeesAndTheSatelliteViewLooksDownFromEitherView)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const std::string notes = sample_walk::RunPlayNotes("outside_and_satellite_views", TempPath(), "views.txt");
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    const std::vector<fs::path> shots = ScreenshotFiles();
    ASSERT_EQ(shots.size(), 8u) << notes;
    std::vector<ScreenshotBmp> pictures(shots.size());
    for (size_t i = 0; i < shots.size(); ++i) {
        ASSERT_TRUE(pictures[i].Read(shots[i])) << shots[i];
        ASSERT_EQ(pictures[i].width, 400);
        ASSERT_EQ(pictures[i].height, 300);
        if (const char* keep = std::getenv("ZINTAR_KEEP_PICTURES"))
            fs::copy_file(shots[i], fs::path(keep) / shots[i].filename(), fs::copy_options::overwrite_existing);
    }

    // The sky box's floor, drawn before the land and left wherever the land is not drawn: one colour.
    const std::string face = ReadFileBytes(kSample + "mission/map_01/env_dn.tga");
    ASSERT_GE(face.size(), 18u + 64 * 64 * 4);
    ASSERT_EQ(u8_t(face[2]), 2) << "an uncompressed true-colour picture";
    ASSERT_EQ(u8_t(face[16]), 32);
    const size_t first = 18 + u8_t(face[0]);
    const std::array<int, 3> floorColour = {u8_t(face[first + 2]), u8_t(face[first + 1]), u8_t(face[first])};
    for (size_t at = first; at + 4 <= face.size() && at < first + 64 * 64 * 4; at += 4)
        ASSERT_EQ((std::array<int, 3>{u8_t(face[at + 2]), u8_t(face[at + 1]), u8_t(face[at])}), floorColour)
            << "the floor is one colour";

    for (int road = 0; road < 2; ++road) {
        SCOPED_TRACE(kRoads[road]);
        const ScreenshotBmp& aboveFirst = pictures[road * 4];
        const ScreenshotBmp& outside = pictures[road * 4 + 1];
        const ScreenshotBmp& aboveOutside = pictures[road * 4 + 2];
        const ScreenshotBmp& backOutside = pictures[road * 4 + 3];

        // Looking down at 45 degrees from 40 units over his feet, the orbit camera has the land (or
        // what stands on it) in every pixel: none shows the sky box's floor drawn under it.
        const double holes = PercentOf(outside, [&](int x, int y) { return outside.Pixel(x, y) == floorColour; });
        EXPECT_EQ(holes, 0.0) << "percent of the picture from outside that shows the sky box's floor where the land "
                                 "lies";

        // The satellite view opened from outside is the picture from above that first person's shows
        // (the world moved on by a few frames between them).
        EXPECT_LT(PercentDiffering(aboveOutside, aboveFirst), 2.0)
            << "percent of pixels in which the satellite view opened from outside differs from the one "
               "opened in first person";
        // It is not the view from outside left in place.
        EXPECT_GT(PercentDiffering(aboveOutside, outside), 30.0)
            << "percent of pixels in which the satellite view opened from outside differs from the view "
               "from outside";
        // Closing it gives the view from outside back.
        EXPECT_LT(PercentDiffering(backOutside, outside), 5.0)
            << "percent of pixels in which the view from outside after the satellite view differs from it "
               "before";
        EXPECT_EQ(sample_walk::Line(notes, std::string("body after closing ") + kRoads[road]), "drawn")
            << "his body in the frame that closed the satellite view from outside\n"
            << notes;
    }
    EXPECT_EQ(sample_walk::Line(notes, "pictures"),
              "above first on foot, outside on foot, above outside on foot, back outside on foot, "
              "above first seated, outside seated, above outside seated, back outside seated")
        << notes;
}

}  // namespace
