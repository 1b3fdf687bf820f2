// The player's stance over a savegame, played by keys and clicks in a child process on the packed
// sample: the soldier "recruit" made and logged in, "Play", the pose key tapped down once (crouched)
// or twice (prone), then Escape, "Savegames", "Save"; stood up again by the pose key, then Escape,
// "Savegames" and the load of that savegame. After the load the player must be in the stance he was
// saved in: his own stance, the eye at its height over his feet and over the ground where it was at
// the save, and the HUD's stance layer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "core/frame_view.h"
#include "core/input/actions.h"
#include "game/player/player_control.h"
#include "game/player/player_foot_control.h"
#include "gui/controls/gui_controls.h"
#include "gui/screens/gui.h"
#include "platform/test_input.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr const char* kNotes = "stance.txt";
// The drawn frame of the mission at which the pose key is first tapped, the most frames the play may
// take to reach a stance, and the frames a load is given to settle before the stance is read.
constexpr int kFirstTapFrame = 5;
constexpr int kStanceFrames = 300;
constexpr int kFramesAfterLoad = 5;
// The HUD's stance layers.
constexpr const char* kStanceLayers[] = {"stay", "crouch", "prone", "ladder"};

enum class Phase { Down, Saving, Up, Loading, Loaded, Done };

struct StanceRun {
    ActorPose wanted = ACTOR_POSE_CROUCH;
    Phase phase = Phase::Down;
    int frames = 0;
    int lastTap = -100;
    int phaseFrame = 0;
    int escapeFrame = -100;
    int loadedFrame = -1;
    std::string hudDrawn;  // the stance layer the HUD drew since the last frame began
    std::vector<std::string> messages;
    std::vector<std::string> notes;
};
StanceRun g_run;

// Put on each stance layer: notes the layer's name whenever the HUD draws it.
class LayerWitness : public GuiControl {
public:
    explicit LayerWitness(const char* layer) : m_layer(layer) { SetZIndex(0); }
    void Draw(float, float, float, float) override { g_run.hudDrawn = m_layer; }

private:
    std::string m_layer;
};

const char* StanceName(s32_t pose)
{
    return pose == ACTOR_POSE_CROUCH ? "crouch" : pose == ACTOR_POSE_PRONE ? "prone" : "stand";
}

Actor* Player()
{
    return dynamic_cast<Actor*>(g_frameView.player);
}

// The stance has settled: no change of pose under way, neither of the body nor of the eye.
bool Settled(const Actor* player)
{
    return !player->poseChanging && !g_playerFoot.poseChangeRunning;
}

// "stance <name>, eye <height over the feet>, hud <layer>, eye over the ground <height>".
std::string Stance(const std::string& hud)
{
    const Actor* player = Player();
    if (!player)
        return "(no player)";
    const float* eye = GameGetPlayerPos();
    char text[160];
    std::snprintf(text, sizeof text, "stance %s, eye %.1f, hud %s, eye over the ground %.1f",
                  StanceName(player->GetActorPose()), static_cast<double>(eye[1] - player->GetPosition().y),
                  hud.c_str(), static_cast<double>(eye[1] - sample_walk::GroundAt(eye[0], eye[2])));
    return text;
}

// The notes as they stand, written at once: a play that does not end in its time leaves them.
void WriteNotes(const std::string& driverLine)
{
    std::string text = driverLine + "\n";
    for (const std::string& note : g_run.notes)
        text += note + "\n";
    text += "frames: " + std::to_string(g_run.frames) + "\nmessages:\n";
    for (const std::string& line : g_run.messages)
        text += line;
    WriteFileBytes(kNotes, text);
}

void Note(const std::string& note)
{
    g_run.notes.push_back(note);
    WriteNotes("driver: under way");
}

void PressEscape(int frame)
{
    g_run.escapeFrame = frame;
    PlatformInjectKey(kKeyEscape, true);
}

// The pose key of the action tapped now, when the stance has settled and the last tap has been read.
void TapTowards(int action, int frame, const Actor* player)
{
    if (Settled(player) && frame > g_run.lastTap + 2) {
        g_run.lastTap = frame;
        PlatformInjectKey(sample_walk::KeyBoundTo(action), true);
    }
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_run.frames;
    const std::string hud = g_run.hudDrawn;
    g_run.hudDrawn = "(none)";
    if (frame == 1) {
        for (const char* layer : kStanceLayers) {
            if (GuiScreen* screen = GuiFindScreen(layer))
                screen->AddControl(new LayerWitness(layer));
        }
    }
    if (frame == g_run.lastTap + 1) {
        PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_MODE_DOWN), false);
        PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_MODE_UP), false);
    }
    if (frame == g_run.escapeFrame + 1)
        PlatformInjectKey(kKeyEscape, false);
    const size_t heard = g_run.messages.size();
    sample_walk::KeepNewestMessage(g_run.messages);
    const bool fresh = g_run.messages.size() != heard;
    const auto heardNow = [&](const char* text) {
        return fresh && g_run.messages.back().find(text) != std::string::npos;
    };
    if (frame % 20 == 0)
        WriteNotes("driver: under way");
    const Actor* player = Player();
    if (!player)
        return;
    switch (g_run.phase) {
        case Phase::Down:
            if (frame < kFirstTapFrame)
                break;
            if (player->GetActorPose() == g_run.wanted) {
                if (Settled(player) && frame > g_run.lastTap + 5) {
                    Note("at the save: " + Stance(hud));
                    g_run.phase = Phase::Saving;
                    PressEscape(frame);
                }
            } else if (frame > kFirstTapFrame + kStanceFrames) {
                Note(std::string("never ") + StanceName(g_run.wanted));
                g_run.phase = Phase::Done;
                PressEscape(frame);
            } else {
                TapTowards(ACTION_MODE_DOWN, frame, player);
            }
            break;
        case Phase::Saving:
            if (heardNow("Game saved")) {
                g_run.phase = Phase::Up;
                g_run.phaseFrame = frame;
            }
            break;
        case Phase::Up:
            // Up again before the load: the load must put the saved stance back, not find it.
            if (player->GetActorPose() == ACTOR_POSE_STAND) {
                if (Settled(player) && frame > g_run.lastTap + 5) {
                    Note("before the load: " + Stance(hud));
                    g_run.phase = Phase::Loading;
                    PressEscape(frame);
                }
            } else if (frame > g_run.phaseFrame + kStanceFrames) {
                Note("never up again");
                g_run.phase = Phase::Loading;
                PressEscape(frame);
            } else {
                TapTowards(ACTION_MODE_UP, frame, player);
            }
            break;
        case Phase::Loading:
            if (heardNow("Game loaded")) {
                g_run.loadedFrame = frame;
                g_run.phase = Phase::Loaded;
            }
            break;
        case Phase::Loaded:
            if (frame == g_run.loadedFrame + kFramesAfterLoad) {
                Note("after the load: " + Stance(hud));
                g_run.phase = Phase::Done;
                PressEscape(frame);
            }
            break;
        case Phase::Done:
            break;
    }
}

void OnStep(MissionRoad road, int step)
{
    sample_walk::PressAtTheLoadWait(road, step);
}

// The stance the test wrote into "stance.road" (its pose code).
int PlayTheRoad()
{
    g_run = StanceRun();
    g_run.wanted = static_cast<ActorPose>(std::stoi(ReadFileBytes("stance.road")));
    gui_test::GuiDriver driver;
    sample_walk::PlaySaveAndLoad(driver);
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(OnFrame, OnStep);
    WriteNotes(sample_walk::DriverLine(driver));
    return exitCode;
}

const bool g_stanceJob = RegisterChildJob("savegame_stance", PlayTheRoad);

class SavegameStance : public TempDirTest {};

TEST_F(SavegameStance, ALoadGivesBackTheStanceSaved)
{
    const struct {
        ActorPose pose;
        const char* stance;
        const char* hud;
        float eye;
    } cases[] = {
        {ACTOR_POSE_CROUCH, "crouch", "crouch", kPlayerEyeCrouch},
        {ACTOR_POSE_PRONE, "prone", "prone", kPlayerEyeProne},
    };
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stance);
        std::filesystem::remove_all(std::filesystem::path(TempPath()) / "accounts");
        ASSERT_TRUE(WriteFileBytes("stance.road", std::to_string(static_cast<int>(c.pose))));
        const ProgramResult run =
            RunChildJob("savegame_stance", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(300));
        const std::string notes = ReadFileBytes(kNotes);
        ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt") << notes;
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(notes.substr(0, notes.find('\n')), "driver: all steps taken") << notes;
        const std::string saved = sample_walk::Line(notes, "at the save");
        const std::string wanted = std::string("stance ") + c.stance;
        ASSERT_EQ(saved.substr(0, wanted.size()), wanted) << "the stance the save was made in\n" << notes;
        ASSERT_EQ(sample_walk::Line(notes, "before the load").substr(0, 12), "stance stand")
            << "up again before the load\n"
            << notes;
        const std::string loaded = sample_walk::Line(notes, "after the load");
        EXPECT_EQ(loaded.substr(0, loaded.find(',')), wanted) << "after the load, wanted the stance saved\n" << notes;
        EXPECT_NEAR(sample_walk::NumberAfter(loaded, "eye"), c.eye, 0.05f) << "the eye over the feet after the load\n"
                                                                           << notes;
        EXPECT_NEAR(sample_walk::NumberAfter(loaded, "the ground"), sample_walk::NumberAfter(saved, "the ground"), 0.5f)
            << "the eye over the ground after the load, wanted as at the save\n"
            << notes;
        EXPECT_NE(loaded.find(std::string("hud ") + c.hud + ","), std::string::npos)
            << "the HUD's stance after the load, wanted " << c.hud << "\n"
            << notes;
    }
}

}  // namespace
