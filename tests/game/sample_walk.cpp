/*
 * Drives the packed sample game for tests in two roles: the parent prepares a folder and runs a
 * child job, and the child plays the game in-process and writes a notes file of "key: value" lines
 * that the parent then reads back. The GUI helpers queue screen and control steps on a
 * gui_test::GuiDriver, which creates soldiers and leads into play. RunWatched stands between the
 * program and a play's GameTestHooks: it puts its own frame, simulation and mission-step wrappers
 * in their place, runs WinMain, and removes them afterwards. Those wrappers and PlayTheMission
 * share g_deathWatch and g_leftAtScreen, so an unexpected death or a menu screen ends the run and
 * leaves a reason behind. The remaining helpers measure actors and the view, inject keys, mouse
 * motion and console text, and parse the notes.
 */
#include "tests/game/sample_walk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "actors/vehicles/vehicle.h"
#include "actors/weapons/weapon.h"
#include "ai/soldier/ai_interface.h"
#include "ai/soldier/path_follower.h"
#include "core/console/console.h"
#include "core/frame_view.h"
#include "core/input/input.h"
#include "core/winos.h"
#include "gui/gui_test_hooks.h"
#include "gui/screens/gui.h"
#include "map/registry/world_registry.h"
#include "map/terrain/terrain_height.h"
#include "platform/test_clock.h"
#include "game/player/cursor_pick.h"
#include "game/player/player_control.h"
#include "game/player/player_foot_control.h"
#include "game/player/player_state.h"
#include "game/player/player_weapon.h"
#include "game/view/player_view.h"
#include "world/objects/dynamic_object.h"
#include "game/game_test_hooks.h"
#include "platform/test_input.h"
#include "support/files.h"
#include "support/load_wait_answer.h"
#include "support/run_program.h"
#include "support/test_paths.h"
#include "tools/bfs_pack/bfs_pack.h"

namespace sample_walk {

namespace {
constexpr int kKeyEscape = 0x01;
}  // namespace

// Packs data/sample into main.bfs in the current folder and writes config.def there as the
// sample's settings plus window lines. It returns false, with error set, only when packing fails.
bool PrepareSampleFolder(std::string& error, Player player)
{
    if (!BfsPackFolder(TestDataDir() + "/../../data/sample", "main.bfs", error))
        return false;
    // The sample's settings in a small window: the walks are about the screens, not the picture.
    const std::string config = ReadFileBytes(TestDataDir() + "/../../data/sample/config.def");
    WriteFileBytes("config.def", config + "riwidth = 400\nriheight = 300\nrbwindowed = true\n");
    if (player == Player::Unkillable)
        MakePlayerUnkillable();
    return true;
}

// Reads the config.def in the current folder, so PrepareSampleFolder must have written it first;
// repeated calls append the line again.
void MakePlayerUnkillable()
{
    WriteFileBytes("config.def", ReadFileBytes("config.def") + "gb_godmode = true\n");
}

namespace {

// On the account screen: the new soldier's name, password "pw" twice, and "Create".
void FillAndCreateSoldier(gui_test::GuiDriver& driver, const char* name)
{
    // The driver takes its steps in the order they are added; DriverLine reports "steps left" when
    // some never ran.
    driver.TypeWhen("ROVUDAZURARAZU", "new_name", name);
    driver.TypeWhen("ROVUDAZURARAZU", "new_password", "pw");
    driver.TypeWhen("ROVUDAZURARAZU", "new_repeat", "pw");
    driver.ClickWhen("ROVUDAZURARAZU", "create");
}

}  // namespace

// Starts from the main menu; MakeSoldierFromSetup fills the same account form but reaches it from
// the setup screen.
void MakeSoldier(gui_test::GuiDriver& driver, const char* name)
{
    driver.ClickWhen("MAINMENU", "soldiers");
    FillAndCreateSoldier(driver, name);
}

void MakeSoldierFromSetup(gui_test::GuiDriver& driver, const char* name)
{
    driver.ClickWhen("SETUP", "accounts");
    FillAndCreateSoldier(driver, name);
}

// Parses the number after "key " anywhere in line; e.g. line "x 3.5 z 2" with key "z" gives 2. It
// gives NaN when the key is absent, and std::stof throws when no number follows the key.
float NumberAfter(const std::string& line, const std::string& key)
{
    const size_t at = line.find(key + " ");
    return at == std::string::npos ? NAN : std::stof(line.substr(at + key.size() + 1));
}

// After the account is created, the setup screen is expected. The clicks then pick the mode, go
// through campaign, briefing and weapons, and start play.
void MakeSoldierAndPlayTactical(gui_test::GuiDriver& driver, const char* name)
{
    MakeSoldier(driver, name);
    // The mode screen's list, its second line "TACTICAL" under its middle.
    driver.ClickWhen("SETUP", "mode");
    driver.ClickWhen("PLAYMODE", "modes");
    driver.ClickWhen("PLAYMODE", "accept");
    driver.ClickWhen("SETUP", "campaign");
    driver.ClickWhen("CAMPAIGN", "briefing");
    driver.ClickWhen("BRIEFING", "weapons");
    driver.ClickWhen("WEAPONS", "next");
    driver.ClickWhen("WEAPONS", "play");
}

void MakeAndLogInRecruit(gui_test::GuiDriver& driver)
{
    MakeSoldier(driver, "recruit");
    // Made, the soldier is on the list: the list's selection logs in with the password typed ("Log
    // in" leads to the main menu).
    driver.ClickWhen("SETUP", "accounts");
    // Only the password is typed: the login uses the soldier already selected in the list.
    driver.TypeWhen("ROVUDAZURARAZU", "login_password", "pw");
    driver.ClickWhen("ROVUDAZURARAZU", "login");
}

void PlayLeavePlayAndQuit(gui_test::GuiDriver& driver)
{
    MakeAndLogInRecruit(driver);
    driver.ClickWhen("MAINMENU", "play");
    // "_MAINMENU" is the in-game menu reached by "Play"; the second visit ends the program through
    // "quit".
    driver.ClickWhen("_MAINMENU", "leave");
    driver.ClickWhen("MAINMENU", "play");
    driver.ClickWhen("_MAINMENU", "quit");
}

namespace {

// The recruit made and logged in, "Play", then the in-game menu's savegames once for each pick.
void PlayThenPickSavegames(gui_test::GuiDriver& driver, std::initializer_list<const char*> picks)
{
    MakeAndLogInRecruit(driver);
    driver.ClickWhen("MAINMENU", "play");
    // The savegames screen is opened again before each pick.
    for (const char* pick : picks) {
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", pick);
    }
}

}  // namespace

void PlaySaveAndLoad(gui_test::GuiDriver& driver)
{
    PlayThenPickSavegames(driver, {"save", "load1"});
}

void PlaySaveRestartAndLoad(gui_test::GuiDriver& driver)
{
    PlayThenPickSavegames(driver, {"save", "restart", "load1"});
}

// Makes no soldier: it relies on the folder already holding the recruit with password "pw" and a
// save that "load1" can pick.
void LogInAgainAndLoad(gui_test::GuiDriver& driver)
{
    driver.ClickWhen("MAINMENU", "soldiers");
    driver.TypeWhen("ROVUDAZURARAZU", "login_password", "pw");
    driver.ClickWhen("ROVUDAZURARAZU", "login");
    driver.ClickWhen("MAINMENU", "play");
    driver.ClickWhen("_MAINMENU", "savegames");
    driver.ClickWhen("SAVEGAMES", "load1");
}

bool PressAtTheLoadWait(MissionRoad road, int step)
{
    return test_support::g_loadWaitAnswer.OnStep(road, step);
}

// Aims the view at the middle of the object's bounds box, taken as min x,y,z then max x,y,z. Yaw 0
// looks along +z. A target 10 ahead and 10 up gives pitch -π/4, so upward is a negative pitch.
void TurnViewTo(DynamicObject* object)
{
    if (!object)
        return;
    float box[6];
    object->GetGeometryBounds(box);
    const float* eye = GameGetViewPos();
    const float dx = (box[0] + box[3]) / 2 - eye[0], dy = (box[1] + box[4]) / 2 - eye[1];
    const float dz = (box[2] + box[5]) / 2 - eye[2];
    GameSetYawPitch(std::atan2(dx, dz), -std::atan2(dy, std::hypot(dx, dz)));
}

std::string CursorPick(const Envelope* crate)
{
    const Envelope* aimed = GamePickObjectAtCursor();
    // Compares pointers: any picked object other than crate counts as "something else".
    return !aimed ? "nothing" : aimed == crate ? "crate" : "something else";
}

unsigned RoundsInGun(const Actor* actor)
{
    // Gives 0 for a null actor, an empty hand, or no firing unit.
    const Weapon* unit = PlayerFiringUnit(actor ? actor->WeaponInHand() : nullptr);
    return unit ? unit->roundsInGun : 0u;
}

int KeyBoundTo(int action)
{
    // Returns the lowest code bound to action; code 0 is never checked and doubles as "not bound".
    for (int code = 1; code < 256; ++code) {
        if (g_input.keyMap[code] == action)
            return code;
    }
    return 0;
}

void TapKeyAt(int key, int frame, int at)
{
    // Presses on frame at and releases on at + 1, so the key is down for exactly one frame; other
    // frames inject nothing.
    if (frame == at)
        PlatformInjectKey(key, true);
    else if (frame == at + 1)
        PlatformInjectKey(key, false);
}

void EscapeEveryTenFrames(int frame)
{
    // Presses Escape on frames 3, 13, 23… and releases it on 4, 14, 24….
    if (frame % 10 == 3)
        PlatformInjectKey(kKeyEscape, true);
    else if (frame % 10 == 4)
        PlatformInjectKey(kKeyEscape, false);
}

namespace {

// The message console's newest line; null or empty when it has none.
const char* NewestMessage()
{
    char** lines = ConLines(CON_MESSAGE_CONSOLE);
    // The newest line sits in the console's last slot, capacity - 1.
    return lines ? lines[ConLineCapacity(CON_MESSAGE_CONSOLE) - 1] : nullptr;
}

}  // namespace

void KeepNewestMessage(std::vector<std::string>& messages)
{
    const char* newest = NewestMessage();
    // Empty lines are skipped, and a line equal to the last one kept is not added again, so an
    // identical message repeated in a row is kept once.
    if (newest && *newest && (messages.empty() || messages.back() != newest))
        messages.emplace_back(newest);
}

bool NewMessageWith(std::string& last, std::string& kept, const char* text)
{
    const char* newest = NewestMessage();
    // last holds the newest line already seen, so each console line is handled once. kept collects
    // every new line joined without separators, and the result is true only when that new line
    // contains text.
    if (!newest || !*newest || last == newest)
        return false;
    last = newest;
    kept += newest;
    return last.find(text) != std::string::npos;
}

namespace {

// Receives the first reason a run stopped: a screen name or a death note. Both writers check that
// it is empty, so the earlier one wins.
std::string* g_leftAtScreen = nullptr;

// A run's watch over the player's death: the play's own hooks are called through it.
struct DeathWatch {
    GameTestHooks play;
    bool expected = false;
    // Counts only frames where present is true.
    int frames = 0;    // the mission's drawn frames since its load began
    std::string dead;  // "player dead at frame N" once a death stopped the run
};
DeathWatch g_deathWatch;

// A dead player the play does not expect is a play gone off its course: whatever it waits for next
// (a menu, a load) will not come, as the failure screen is up instead. The program is told to close
// now, from any screen, and says why.
void StopAtAnUnexpectedDeath()
{
    // Acts at most once per run, because dead is set here. A death is ignored when
    // ExpectPlayerDeath was called.
    if (g_deathWatch.expected || !g_deathWatch.dead.empty() || !IsPlayerDead())
        return;
    g_deathWatch.dead = "player dead at frame " + std::to_string(g_deathWatch.frames);
    std::printf("%s\n", g_deathWatch.dead.c_str());
    std::fflush(stdout);
    if (g_leftAtScreen && g_leftAtScreen->empty())
        *g_leftAtScreen = g_deathWatch.dead;
    // Once dead is set, WatchedFrame and WatchedSimulation stop calling the play's hooks. The play
    // therefore cannot queue more input while the program closes.
    PlatformInjectCloseRequest();
}

void WatchedFrame(bool present)
{
    StopAtAnUnexpectedDeath();
    if (!g_deathWatch.dead.empty())
        return;
    if (present)
        ++g_deathWatch.frames;
    if (g_deathWatch.play.frame)
        g_deathWatch.play.frame(present);
}

void WatchedSimulation()
{
    if (g_deathWatch.dead.empty() && g_deathWatch.play.simulated)
        g_deathWatch.play.simulated();
}

void WatchedStep(MissionRoad road, int step)
{
    // Restarts the count at each mission load, so "frame N" in the death note counts from the
    // latest load.
    if (road == MISSION_LOAD && step == 1)
        g_deathWatch.frames = 0;
    if (g_deathWatch.play.missionStep)
        g_deathWatch.play.missionStep(road, step);
}

int RunWatched(const GameTestHooks& hooks, char* commandLine)
{
    // The play's own hooks are kept for the wrappers to call; only frame, simulated and
    // missionStep are replaced.
    g_deathWatch.play = hooks;
    g_deathWatch.frames = 0;
    g_deathWatch.dead.clear();
    GameTestHooks watched = hooks;
    watched.frame = WatchedFrame;
    watched.simulated = WatchedSimulation;
    watched.missionStep = WatchedStep;
    GameSetTestHooks(watched);
    const int exitCode = WinMain(nullptr, nullptr, commandLine, SW_SHOW);
    // Hooks are cleared and expected is reset after the run, so ExpectPlayerDeath must be called
    // again before each run. dead stays set so DriverLine can still report it.
    GameSetTestHooks({});
    g_deathWatch.play = {};
    g_deathWatch.expected = false;
    return exitCode;
}

}  // namespace

int RunTheProgram(void (*frame)(bool present), void (*step)(MissionRoad road, int step))
{
    // Builds hooks carrying only the given frame and mission-step callbacks.
    return RunTheProgram({-1, nullptr, frame, nullptr, step});
}

int RunTheProgram(const GameTestHooks& hooks)
{
    // An empty command line leaves the way into the mission to the menus the driver clicks, unlike
    // PlayTheMission's "-m map_01".
    char commandLine[] = "";
    return RunWatched(hooks, commandLine);
}

void ExpectPlayerDeath()
{
    // Must come before the run; RunWatched clears it when the run ends.
    g_deathWatch.expected = true;
}

std::string DriverLine(const gui_test::GuiDriver& driver)
{
    const std::string& dead = g_deathWatch.dead;
    // Tests compare the "driver" line with "all steps taken", so any driver error text or death
    // note appended here makes that check fail.
    return "driver: " + std::string(driver.Done() ? "all steps taken" : "steps left") + driver.Error() +
           (dead.empty() ? "" : ", " + dead);
}

void WriteWalkReport(const char* file, const gui_test::GuiDriver& driver, const std::vector<std::string>& notes,
                     const std::vector<std::string>& messages)
{
    std::string text = DriverLine(driver) + "\n";
    for (const std::string& note : notes)
        text += note + "\n";
    text += "messages:\n";
    for (const std::string& line : messages)
        text += line;
    WriteFileBytes(file, text);
}

std::vector<std::size_t> InOrder(const std::string& text, const std::vector<std::string>& parts)
{
    // Each part is searched from the end of the previous part found. A missing part gives npos and
    // does not advance the search: "abc" with {"b","a","c"} gives 1, npos, 2.
    std::vector<std::size_t> at;
    std::size_t from = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, from);
        at.push_back(found);
        if (found != std::string::npos)
            from = found + part.size();
    }
    return at;
}

std::string Line(const std::string& text, const std::string& key)
{
    // Uses the first "key: " in text and returns the rest of that line; e.g. "quit: typed\n" with
    // key "quit" gives "typed".
    const std::size_t at = text.find(key + ": ");
    if (at == std::string::npos)
        return "(no line " + key + ")";
    const std::size_t from = at + key.size() + 2;
    return text.substr(from, text.find('\n', from) - from);
}

namespace {

// Installed as the GUI frame hook only during PlayTheMission. It notes the screen shown the first
// time it is called and sets the loop state to LOOP_QUIT, so a mission launched from the command
// line ends once a GUI screen frame comes up.
bool LeaveAtAScreen(s32_t* stateWord)
{
    if (g_leftAtScreen && g_leftAtScreen->empty() && g_gui.currentScreen)
        *g_leftAtScreen = g_gui.currentScreen->name.Text();
    *stateWord = LOOP_QUIT;
    return false;
}

}  // namespace

int PlayTheMission(std::uint32_t clockStart, const GameTestHooks& hooks, std::string* screen)
{
    // Printed so a failing run's output shows which start tick seeded it.
    std::printf("clock start: %lu\n", static_cast<unsigned long>(clockStart));
    g_leftAtScreen = screen;
    PlatformTestClockStart(clockStart);
    GuiSetTestFrameHook(LeaveAtAScreen);
    char commandLine[] = "-m map_01";
    const int exitCode = RunWatched(hooks, commandLine);
    GuiSetTestFrameHook(nullptr);
    PlatformTestClockStop();
    g_leftAtScreen = nullptr;
    return exitCode;
}

Actor* SoldierNamed(const char* name)
{
    DynamicObject* object = DynObjectFind(name);
    // Null when no object has that name or it is not an actor.
    return object && object->GetTypeId() == OBJECT_TYPE_ACTOR ? static_cast<Actor*>(object) : nullptr;
}

float GroundAt(float x, float z)
{
    return MapTerrainHeight(x, z, nullptr, nullptr);
}

PlayerAndJeep FindPlayerAndJeep()
{
    auto* player = static_cast<Actor*>(g_frameView.player);
    // dynamic_cast yields null when "jeep" is missing or not a Vehicle.
    auto* jeep = dynamic_cast<Vehicle*>(DynObjectFind("jeep"));
    // A jeep without seats is treated as not found; the result is then an empty pair.
    if (!player || !jeep || !jeep->seats)
        return {};
    return {player, jeep};
}

bool TakeTheWheel(Actor* player, Vehicle* jeep)
{
    player->TakeItem(jeep);
    // Success is read back from the player's state, not from TakeItem.
    return player->inVehicle && player->IsDriver();
}

bool TypeQuitOnce(bool& typed, const char* quit)
{
    if (typed)
        return false;
    // The flag is set before typing, so a shared flag lets only one caller type, once.
    typed = true;
    // Console 0 is made current so the text goes to it; "\r" submits the line.
    ConSetCurrent(0);
    PlatformInjectText((std::string(quit) + "\r").c_str());
    return true;
}

float SetPlayerDownAt(float x, float z)
{
    const float* eye = GameGetPlayerPos();
    // Keeps the eye's height above ground: eye y 12 over ground 10 gives 2, so at a spot with
    // ground 5 the eye goes to 7.
    const float above = eye[1] - GroundAt(eye[0], eye[2]);
    const float to[3] = {x, GroundAt(x, z) + above, z};
    GameSetPlayerPos(to);
    for (int axis = 0; axis < 3; ++axis)
        g_playerFoot.previousPosition[axis] = to[axis];
    return above;
}

void HoldSoldierAt(Actor* soldier, float x, float z)
{
    if (!soldier)
        return;
    soldier->SetPosition({x, GroundAt(x, z), z});
    // Stopping the follower keeps the soldier from walking on from the placed spot along his old
    // path.
    if (soldier->follower)
        soldier->follower->Stop();
}

void TurnSoldierTo(Actor* soldier, float x, float z)
{
    const Vector3 at = soldier->GetPosition();
    // A body's heading faces away from where it looks.
    const float heading = std::atan2(x - at.x, z - at.z) + kActorPi;
    soldier->SetHeading(heading);
    // The target heading is set too, so the soldier keeps this heading instead of turning towards
    // an older target.
    soldier->SetTargetHeading(heading);
}

void TakeOutOfPlayAllBut(const Actor* fighter, const Actor* player)
{
    for (u32_t i = 0; i < ActorTableCount(); ++i) {
        Actor* actor = ActorTableGet(i);
        // Actors without ai, the fighter and the player are left as they are.
        if (actor && actor != fighter && actor != player && actor->ai)
            actor->ai->outOfPlay = 1;
    }
}

float DegreesOff(const Actor* soldier, float x, float z)
{
    const Vector3 at = soldier->GetPosition();
    // A body's heading faces away from where it looks.
    const float off = std::remainder(soldier->GetHeading() - (std::atan2(x - at.x, z - at.z) + kActorPi), kActorTwoPi);
    return std::fabs(off) * 180.0f / kActorPi;
}

bool LockedOn(const Actor* soldier, const Actor* target)
{
    const AIInterface* ai = soldier->ai;
    // False when the soldier has no AI or no locked target.
    return ai && ai->lockedTarget && ai->lockedTarget->body == target;
}

int RoundsFired(const Actor* soldier, unsigned& rounds)
{
    const unsigned now = RoundsInGun(soldier);
    // Only drops count: a reload, where rounds rise, gives 0 and resets the baseline. Rounds 30
    // then 27 gives 3 and leaves rounds at 27.
    const int fired = now < rounds ? static_cast<int>(rounds - now) : 0;
    rounds = now;
    return fired;
}

std::string RunPlayNotes(const char* job, const std::string& folder, const char* notesFile)
{
    // ALSOFT_DRIVERS=null gives OpenAL Soft its null backend, so the child needs no sound device;
    // the run may take up to 600 s.
    const ProgramResult run = RunChildJob(job, folder, {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(600));
    EXPECT_TRUE(run.exited) << job << " " << ProgramEnding(run) << ": " << ReadFileBytes(folder + "/stderr.txt");
    EXPECT_EQ(run.exitCode, 0) << job;
    const std::string notes = ReadFileBytes(folder + "/" + notesFile);
    // Every play must end by typing quit; the notes are returned even when these checks fail, for
    // the caller's messages.
    EXPECT_EQ(Line(notes, "quit"), "typed") << notes;
    return notes;
}

std::string RunRoadNotes(const char* job, const std::string& folder, const std::string& road, const char* notesFile)
{
    // road.txt in the folder gives the child its road.
    if (!WriteFileBytes(folder + "/road.txt", road)) {
        ADD_FAILURE() << "road.txt not written";
        return {};
    }
    const ProgramResult run = RunChildJob(job, folder, {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(300));
    if (!run.exited) {
        ADD_FAILURE() << job << " " << ProgramEnding(run) << ": " << ReadFileBytes(folder + "/stderr.txt");
        // On a run that did not exit, the result is empty, so Line then reports missing lines.
        return {};
    }
    EXPECT_EQ(run.exitCode, 0) << job;
    const std::string notes = ReadFileBytes(folder + "/" + notesFile);
    EXPECT_EQ(notes.substr(0, notes.find('\n')), "driver: all steps taken") << notes;
    return notes;
}

int Number(const std::string& notes, const char* key)
{
    // A missing line parses as 0, as it does in Decimal.
    return std::atoi(Line(notes, key).c_str());
}

float Decimal(const std::string& notes, const char* key)
{
    return static_cast<float>(std::atof(Line(notes, key).c_str()));
}

int BeginDrawnFrame(int& frames, std::uint32_t frameMs, const char* notesFile, std::string (*notes)())
{
    const int frame = ++frames;
    PlatformTestClockAdvance(frameMs);
    // Notes are written every tenth frame, so a run that hangs or is killed still leaves recent
    // notes behind.
    if (frame % 10 == 0)
        WriteFileBytes(notesFile, notes());
    return frame;
}

int PlayAndNote(std::uint32_t clockStart, const GameTestHooks& hooks, std::string* screen, const char* notesFile,
                std::string (*notes)())
{
    const int exitCode = PlayTheMission(clockStart, hooks, screen);
    // A final write after the program returns, so the notes also cover the last frames.
    WriteFileBytes(notesFile, notes());
    return exitCode;
}

float Flat(const Vector3& a, const Vector3& b)
{
    // Distance in the x-z plane, ignoring height.
    return std::hypot(a.x - b.x, a.z - b.z);
}

bool LookTowards(float yaw, float pitch)
{
    const float offYaw = std::remainder(yaw - GameGetYaw(), 6.2831853f);
    const float offPitch = pitch - GameGetPitch();
    // Within 0.03 rad on both axes counts as aimed. Otherwise one frame of mouse motion is
    // injected at 60 counts per radian, capped at 40: an offset of 0.5 rad gives 30 counts, 1.0
    // rad gives 40.
    if (std::fabs(offYaw) < 0.03f && std::fabs(offPitch) < 0.03f)
        return true;
    const auto counts = [](float off) { return static_cast<int>(std::fmax(-40.0f, std::fmin(40.0f, off * 60.0f))); };
    PlatformInjectMouseMotion(counts(offYaw), counts(offPitch));
    return false;
}

// Computes the same aim as TurnViewTo without applying it; object must not be null.
void Towards(DynamicObject* object, float& yaw, float& pitch)
{
    float box[6];
    object->GetGeometryBounds(box);
    const float* eye = GameGetViewPos();
    const float dx = (box[0] + box[3]) / 2 - eye[0], dy = (box[1] + box[4]) / 2 - eye[1];
    const float dz = (box[2] + box[5]) / 2 - eye[2];
    yaw = std::atan2(dx, dz);
    pitch = -std::atan2(dy, std::hypot(dx, dz));
}

}  // namespace sample_walk
