// Where the player's weapons hang after a savegame is loaded, played by keys and clicks in a child
// process on the packed sample: the soldier "recruit" made and logged in, "Play", the grenade key,
// and once the grenade is in hand, Escape, "Savegames", "Save". The savegame is then loaded on each
// road into a load: at once, after "Restart", and in a later run of the program that reads it from
// the account file the first run wrote. After the load every weapon must hang where it hung at the
// save: the grenade at the hand, the rifle at its carry dummy and not beside the grenade.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/weapons/weapon.h"
#include "core/frame_view.h"
#include "core/input/actions.h"
#include "core/winos.h"
#include "game/game_test_hooks.h"
#include "platform/test_input.h"
#include "scene/views/first_person_view.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr const char* kNotes = "hands.txt";
// The drawn frame of the mission at which the grenade key is tapped, the most frames its switch may
// take, and the frames a load is given to settle before the weapons are read.
constexpr int kGrenadeKeyFrame = 5;
constexpr int kSwitchFrames = 120;
constexpr int kFramesAfterLoad = 5;

enum class Road { SaveThenLoad, SaveRestartLoad, SaveAndQuit, LoadTheEarlierSave };

struct HandsRun {
    Road road = Road::SaveThenLoad;
    int frames = 0;
    bool escapeArmed = false;
    int escapeFrame = -1;
    bool grenadeReady = false;
    int loadedFrame = -1;
    std::vector<std::string> messages;
    std::vector<std::string> notes;
};
HandsRun g_hands;

Weapon* OfKind(const Actor* actor, u32_t kind)
{
    for (Weapon* weapon : actor->weapons) {
        if (weapon && weapon->slotType == kind)
            return weapon;
    }
    return nullptr;
}

// The name of the dummy of its carrier the weapon's node hangs at.
std::string HungAt(const Actor* actor, const Weapon* weapon)
{
    const GraphNode* node = weapon ? actor->WeaponNode(weapon) : nullptr;
    if (!node || !node->GetParent())
        return "(no node)";
    s32_t at = -1, own = -1;
    node->GetAttachPoint(&at, &own);
    const AnimMesh* mesh = node->GetParent()->GetAnimMesh();
    if (!mesh || at < 0 || mesh->frames_c == 0 || static_cast<u32_t>(at) >= mesh->frames[0].meshes_c)
        return "(no dummy)";
    return mesh->MeshName(mesh->frames[0].meshes[at]);
}

// "grenade <dummy>, rifle <dummy>, in hand <kind>" of the player now.
std::string Hands()
{
    const Actor* player = dynamic_cast<const Actor*>(g_frameView.player);
    if (!player)
        return "(no player)";
    const Weapon* held = player->WeaponInHand();
    return "grenade " + HungAt(player, OfKind(player, WEAPON_SLOT_GRENADE)) + ", rifle " +
           HungAt(player, OfKind(player, WEAPON_SLOT_PRIMARY)) + ", in hand " +
           (held ? std::string(held->name.Text()) : "nothing");
}

bool NewestMessageHas(const char* text)
{
    return !g_hands.messages.empty() && g_hands.messages.back().find(text) != std::string::npos;
}

void Note(const std::string& note)
{
    g_hands.notes.push_back(note);
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_hands.frames;
    const size_t heard = g_hands.messages.size();
    sample_walk::KeepNewestMessage(g_hands.messages);
    const bool fresh = g_hands.messages.size() != heard;
    const Actor* player = dynamic_cast<const Actor*>(g_frameView.player);
    if (g_hands.road == Road::LoadTheEarlierSave) {
        // The mission as a new play starts it: the load comes from the menu at once.
        if (frame == kGrenadeKeyFrame)
            g_hands.escapeArmed = true;
    } else if (!g_hands.grenadeReady && player) {
        sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_SET_GRENADE), frame, kGrenadeKeyFrame);
        const Weapon* held = player->WeaponInHand();
        if (frame > kGrenadeKeyFrame && held && held->slotType == WEAPON_SLOT_GRENADE && !g_firstPersonView.switching) {
            g_hands.grenadeReady = true;
            Note("at the save: " + Hands());
            if (const Weapon* rifle = OfKind(player, WEAPON_SLOT_PRIMARY))
                Note(std::string("rifle carry: ") + rifle->carryDummy.Text());
            g_hands.escapeArmed = true;
        } else if (frame > kGrenadeKeyFrame + kSwitchFrames) {
            Note("the grenade was never taken in hand");
            g_program.ending = 1;
        }
    }
    if (fresh && NewestMessageHas("Game saved")) {
        Note("after saving: " + Hands());
        g_hands.escapeArmed = true;
    }
    if (fresh && NewestMessageHas("Mission restarted"))
        g_hands.escapeArmed = true;
    if (fresh && NewestMessageHas("Game loaded"))
        g_hands.loadedFrame = frame;
    if (g_hands.loadedFrame >= 0 && frame == g_hands.loadedFrame + kFramesAfterLoad) {
        Note("after the load: " + Hands());
        g_hands.escapeArmed = true;
    }
    if (g_hands.escapeArmed) {
        g_hands.escapeArmed = false;
        g_hands.escapeFrame = frame;
        PlatformInjectKey(kKeyEscape, true);
    } else if (frame == g_hands.escapeFrame + 1) {
        PlatformInjectKey(kKeyEscape, false);
    }
}

void OnStep(MissionRoad road, int step)
{
    sample_walk::PressAtTheLoadWait(road, step);
}

// The road the test wrote into "road.txt".
int PlayTheRoad()
{
    g_hands = HandsRun();
    g_hands.road = static_cast<Road>(std::stoi(ReadFileBytes("road.txt")));
    gui_test::GuiDriver driver;
    if (g_hands.road == Road::LoadTheEarlierSave) {
        // The soldier of the earlier run, the only one on the list, logs in with his password.
        driver.ClickWhen("MAINMENU", "soldiers");
        driver.TypeWhen("ROVUDAZURARAZU", "login_password", "pw");
        driver.ClickWhen("ROVUDAZURARAZU", "login");
    } else {
        sample_walk::MakeAndLogInRecruit(driver);
    }
    driver.ClickWhen("MAINMENU", "play");
    if (g_hands.road != Road::LoadTheEarlierSave) {
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", "save");
    }
    if (g_hands.road == Road::SaveRestartLoad) {
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", "restart");
    }
    if (g_hands.road != Road::SaveAndQuit) {
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", "load1");
    }
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(OnFrame, OnStep);
    sample_walk::WriteWalkReport(kNotes, driver, g_hands.notes, g_hands.messages);
    return exitCode;
}

const bool g_handsJob = RegisterChildJob("savegame_hands", PlayTheRoad);

class SavegameHands : public TempDirTest {
protected:
    // The road played in a child process; its notes ("" when it did not run to its end).
    std::string Play(Road road)
    {
        return sample_walk::RunRoadNotes("savegame_hands", TempPath(), std::to_string(static_cast<int>(road)), kNotes);
    }
};

TEST_F(SavegameHands, ALoadHangsEachWeaponWhereItHungAtTheSave)
{
    const struct {
        const char* name;
        Road save;
        Road load;  // the same road when the run that saves also loads
    } roads[] = {
        {"saved and loaded at once", Road::SaveThenLoad, Road::SaveThenLoad},
        {"saved, the mission restarted, loaded", Road::SaveRestartLoad, Road::SaveRestartLoad},
        {"saved in a run that quits, loaded in the next run", Road::SaveAndQuit, Road::LoadTheEarlierSave},
    };
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all(std::filesystem::path(TempPath()) / "accounts");
        const std::string saved = Play(road.save);
        ASSERT_FALSE(saved.empty());
        // The hands as the save found them: the grenade taken out, the rifle put away at its carry
        // dummy; the save leaves them so.
        const std::string carry = sample_walk::Line(saved, "rifle carry");
        const std::string atTheSave = "grenade xhand_r, rifle " + carry + ", in hand grenade";
        EXPECT_NE(carry, "xhand_r") << saved;
        ASSERT_EQ(sample_walk::Line(saved, "at the save"), atTheSave) << saved;
        EXPECT_EQ(sample_walk::Line(saved, "after saving"), atTheSave) << "the hands after saving\n" << saved;
        const std::string loaded = road.load == road.save ? saved : Play(road.load);
        ASSERT_FALSE(loaded.empty());
        EXPECT_NE(loaded.find("global: Game loaded."), std::string::npos) << loaded;
        EXPECT_EQ(sample_walk::Line(loaded, "after the load"), atTheSave)
            << "after the load, wanted each weapon where it hung at the save\n"
            << loaded;
    }
}

}  // namespace
