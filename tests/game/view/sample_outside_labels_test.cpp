// The names and distances of the soldiers seen from outside (gbthirdperson), in the program itself (a
// child process on the packed sample, "-m map_01", its mission on the test clock at 100 ms a frame,
// started at a fixed tick so that a play repeats): a soldier of the outpost is held on the ground
// beyond the player, the orbit camera looks down over the player at him, and two pictures are taken,
// with the labels and then without them (his label the only one shown). The child notes in "labels.txt" where the player and the
// soldier stand, the orbit and the soldier's label as the HUD drew it. ZINTAR_KEEP_PICTURES=<folder> keeps the pictures
// to look at.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "ai/envelopes/envelope.h"
#include "ai/soldier/ai_state.h"
#include "core/frame_view.h"
#include "core/input/actions.h"
#include "game/game_cvars.h"
#include "game/game_test_hooks.h"
#include "game/view/screenshot.h"
#include "platform/d3dx8_math.h"
#include "render/camera.h"
#include "render/camera_orbit.h"
#include "render/draw2d/hud_input.h"
#include "scene/hud/hud_overlays.h"
#include "support/run_program.h"
#include "support/screenshot_bmp.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kFrameMs = 100;
constexpr DWORD kClockStart = 7900000;
constexpr int kSettleFrames = 10;
constexpr int kMostFrames = 200;
constexpr int kPatience = 20;
constexpr float kPi = 3.1415927f;
// The orbit looks at the player from the south-west, 45 degrees down; the soldier stands 60 units
// beyond the player along the orbit's view and 15 to its right, clear of the player's body.
constexpr float kOrbitYaw = kPi * 1.25f;
constexpr float kOrbitPitch = kPi / 4;
constexpr float kSoldierAhead = 60.0f, kSoldierRight = 15.0f;
// A soldier of the outpost, his envelope named as he is.
constexpr const char* kSoldier = "guard_e";

enum Step { SETTLE, HOLD, SHOOT_LABELS, SHOOT_BARE, DONE };

struct LabelsPlay {
    int frames = 0;
    Step step = SETTLE;
    int stepFrame = 0;
    u32_t shotsBefore = 0;
    int shots = 0;
    bool quitTyped = false;
    float soldierAt[2] = {0.0f, 0.0f};
    std::string soldierLabel = "none";  // the last frame's: name|distance|x|y
    std::string notedLabel = "none";
    std::string places;
    std::string screen;
    std::string note;
};
LabelsPlay g_play;

void Next(Step step)
{
    g_play.step = step;
    g_play.stepFrame = g_play.frames;
}

void Finish(const char* note = nullptr)
{
    if (note && g_play.note.empty())
        g_play.note = note;
    gbthirdperson.SetBool(false);
    sample_walk::TypeQuitOnce(g_play.quitTyped);
}

std::string Notes()
{
    return "frames: " + std::to_string(g_play.frames) + "\nshots: " + std::to_string(g_play.shots) +
           "\nsoldier label: " + g_play.notedLabel + "\n" + g_play.places +
           "quit: " + (g_play.quitTyped ? "typed" : "never") + "\nscreen: " + g_play.screen + "\nnote: " + g_play.note +
           "\n";
}

void SeeLabel(const char* name, const char* distance, float x, float y)
{
    if (std::string(name) != kSoldier)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "%s|%s|%.2f|%.2f", name, distance, double(x), double(y));
    g_play.soldierLabel = text;
}

std::string Place(const char* key, const float* at)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s: %.3f %.3f %.3f\n", key, double(at[0]), double(at[1]), double(at[2]));
    return text;
}

// The screenshot key tapped after a few frames; true once the picture is saved.
bool Shoot(int in)
{
    if (in < 3)
        return false;
    if (in == 3)
        g_play.shotsBefore = GameScreenshotCount();
    sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_SCREENSHOT), in, 3);
    if (GameScreenshotCount() > g_play.shotsBefore) {
        ++g_play.shots;
        return true;
    }
    if (in > kPatience)
        Finish("the screenshot key took no picture");
    return false;
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "labels.txt", Notes);
    if (frame < kSettleFrames || g_play.quitTyped)
        return;
    auto* player = static_cast<Actor*>(g_frameView.player);
    Actor* soldier = sample_walk::SoldierNamed(kSoldier);
    if (!player || !soldier) {
        Finish("the player or the soldier is missing");
        return;
    }
    const int in = g_play.frames - g_play.stepFrame;
    switch (g_play.step) {
        case SETTLE: {
            // The soldiers stand still: the pictures differ by the labels alone.
            gbai.SetBool(false);
            gbthirdperson.SetBool(true);
            g_camera.thirdPersonYaw = kOrbitYaw;
            g_camera.thirdPersonPitch = kOrbitPitch;
            const Vector3 feet = player->GetPosition();
            const float ahead[2] = {-std::sin(kOrbitYaw), -std::cos(kOrbitYaw)};
            g_play.soldierAt[0] = feet.x + ahead[0] * kSoldierAhead + ahead[1] * kSoldierRight;
            g_play.soldierAt[1] = feet.z + ahead[1] * kSoldierAhead - ahead[0] * kSoldierRight;
            // His label alone is shown: the others would stand over his where he is seen beside them.
            for (Envelope* envelope : g_ai.envelopes)
                if (envelope && envelope->name.Text() != std::string(kSoldier))
                    envelope->visible = 0;
            HudSetLabelTracer(SeeLabel);
            Next(HOLD);
            break;
        }
        case HOLD:
            if (in >= 5)
                Next(SHOOT_LABELS);
            break;
        case SHOOT_LABELS:
            if (Shoot(in)) {
                g_play.notedLabel = g_play.soldierLabel;
                const Vector3 feet = player->GetPosition(), soldierFeet = soldier->GetPosition();
                const float at[3] = {feet.x, feet.y, feet.z},
                            soldierAt[3] = {soldierFeet.x, soldierFeet.y, soldierFeet.z};
                const float orbit[3] = {g_camera.thirdPersonYaw, g_camera.thirdPersonPitch, RenderOrbitReach()};
                g_play.places = Place("player at", at) + Place("viewer at", g_frameView.viewPos) +
                                Place("soldier at", soldierAt) + Place("orbit", orbit);
                g_hudInput.flags.worldMarkersShown = 0;
                Next(SHOOT_BARE);
            }
            break;
        case SHOOT_BARE:
            if (Shoot(in))
                Next(DONE);
            break;
        case DONE:
            Finish();
            break;
    }
    if (g_play.step != SETTLE)
        sample_walk::HoldSoldierAt(soldier, g_play.soldierAt[0], g_play.soldierAt[1]);
    if (frame >= kMostFrames)
        Finish("the play ran out of frames");
}

int PlayTheLabels()
{
    g_play = LabelsPlay();
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, "labels.txt", Notes);
}

const bool g_labelsJob = RegisterChildJob("labels_from_outside", PlayTheLabels);

// The three numbers of the notes' line "key: x y z".
std::array<float, 3> Triple(const std::string& notes, const char* key)
{
    std::array<float, 3> v = {0.0f, 0.0f, 0.0f};
    std::sscanf(sample_walk::Line(notes, key).c_str(), "%f %f %f", &v[0], &v[1], &v[2]);
    return v;
}

class SampleOutsideLabels : public TempDirTest {};

TEST_F(SampleOutsideLabels, ASoldiersLabelStandsAtHisFeetWithHisDistanceFromThePlayer)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const std::string notes = sample_walk::RunPlayNotes("labels_from_outside", TempPath(), "labels.txt");
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    const std::vector<fs::path> shots = ScreenshotFiles();
    ASSERT_EQ(shots.size(), 2u) << notes;
    ScreenshotBmp labelled, bare;
    ASSERT_TRUE(labelled.Read(shots[0]));
    ASSERT_TRUE(bare.Read(shots[1]));
    if (const char* keep = std::getenv("ZINTAR_KEEP_PICTURES"))
        for (const fs::path& shot : shots)
            fs::copy_file(shot, fs::path(keep) / shot.filename(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(labelled.width, 400);
    ASSERT_EQ(labelled.height, 300);

    const std::array<float, 3> player = Triple(notes, "player at"), viewer = Triple(notes, "viewer at"),
                               soldier = Triple(notes, "soldier at"), orbit = Triple(notes, "orbit");
    // The land leaves the orbit its whole distance here: the eye stands where the orbit puts it.
    ASSERT_FLOAT_EQ(orbit[2], kCameraOrbitDistance) << notes;

    // Where the soldier's feet stand in the picture: the orbit 30 units round the point 10 over the
    // player, looking at that point, with the view's field of view (pi / 2 over the aspect upwards).
    const D3DXVECTOR3 target(player[0], player[1] + kCameraOrbitLift, player[2]);
    const D3DXVECTOR3 eye(target.x + kCameraOrbitDistance * std::sin(orbit[0]),
                          target.y + kCameraOrbitDistance * std::cos(orbit[1]),
                          target.z + kCameraOrbitDistance * std::cos(orbit[0]));
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f), feet(soldier[0], soldier[1], soldier[2]);
    D3DXMATRIX view, projection, identity;
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    const float aspect = 400.0f / 300.0f;
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 2 / aspect, aspect, 0.2f, 1000.0f);
    D3DXMatrixIdentity(&identity);
    const D3DVIEWPORT8 viewport = {0, 0, 400, 300, 0.0f, 1.0f};
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &feet, &viewport, &projection, &view, &identity);
    ASSERT_GT(screen.x, 60.0f) << notes;
    ASSERT_LT(screen.x, 340.0f) << notes;
    ASSERT_GT(screen.y, 40.0f) << notes;
    ASSERT_LT(screen.y, 260.0f) << notes;

    // The label's pixels: where the picture with the labels differs from the one without, near the
    // column of his feet. Its top row is the name's, which stands at his feet.
    const int column = int(std::lround(screen.x)), row = int(std::lround(screen.y));
    int top = -1, count = 0, left = 400, right = -1;
    for (int y = 0; y < 300; ++y) {
        for (int x = std::max(0, column - 30); x < std::min(400, column + 30); ++x) {
            const std::array<int, 3> p = labelled.Pixel(x, y), q = bare.Pixel(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 60)
                continue;
            if (y < row - 40)
                continue;  // the compass strip and labels far above
            if (top < 0)
                top = y;
            if (y > top + 20)
                break;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_GE(top, 0) << "no label below row " << row - 40 << " near column " << column << "\n" << notes;
    EXPECT_NEAR(top, row, 6) << "the label's top row, wanted at his feet' row\n" << notes;
    EXPECT_NEAR((left + right) / 2.0, screen.x, 8.0) << "the label's middle, wanted over his feet\n" << notes;
    EXPECT_GT(count, 20) << notes;

    // Its distance is the soldier's from the player, not from the camera behind him.
    const float dx = soldier[0] - viewer[0], dy = soldier[1] - viewer[1], dz = soldier[2] - viewer[2];
    const std::string metres = std::to_string(int(std::sqrt(dx * dx + dy * dy + dz * dz) * 0.1f)) + "m";
    const std::string label = sample_walk::Line(notes, "soldier label");
    EXPECT_EQ(label.substr(0, label.find('|', std::string(kSoldier).size() + 1)), std::string(kSoldier) + "|" + metres)
        << notes;
}

}  // namespace
