// What the walks through the sample's front end share (the menu, savegame and whole-mission walks):
// each runs `zintar` in a child process on the packed sample, its GUI driven by gui_test::GuiDriver,
// its mission by the game's test hooks. Here: the folder the child runs in, the soldier made and
// logged in, the key at the loading screen's wait, Escape over the mission, the message console's
// lines and the search for lines in order; the run of the program, stopped at a death of the player
// that the play does not expect; for the plays of the mission itself, the quit typed once, the player
// set down at a spot, a soldier held, turned or left alone in the fight, and what he looks at, has
// locked and has fired.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/game_test_hooks.h"
#include "game/mission/mission_steps.h"
#include "support/gui_driver.h"

class Actor;
class DynamicObject;
class Envelope;
class Vehicle;

namespace sample_walk {

// Whether the player of the runs in a folder can be killed.
enum class Player { Mortal, Unkillable };

// Packs the sample into "main.bfs" in the working folder and writes its "config.def" for a small
// window, the player made unkillable there when asked (MakePlayerUnkillable). False, with the
// packer's error, when the sample cannot be packed.
bool PrepareSampleFolder(std::string& error, Player player = Player::Mortal);

// The player cannot be killed in the runs from the working folder (gb_godmode): a play that watches
// soldiers fire at him runs its whole time. Added to the "config.def" PrepareSampleFolder wrote.
void MakePlayerUnkillable();

// The driver's steps from the main menu: a soldier of this name (password "pw") made by typing on
// the account screen; made, he is logged in and the walk goes on at the setup screen.
void MakeSoldier(gui_test::GuiDriver& driver, const char* name);

// The same from the setup screen, through its "accounts" button: a second soldier made while one is in
// force; made, he is logged in and the walk goes on at the setup screen.
void MakeSoldierFromSetup(gui_test::GuiDriver& driver, const char* name);

// The number written after "<key> " in a line of a play's notes; NaN where the key is missing.
float NumberAfter(const std::string& line, const std::string& key);

// A soldier of this name made, the play mode "TACTICAL" (his mate with him) accepted, and the
// mission started through the campaign, the briefing and its weapons screen.
void MakeSoldierAndPlayTactical(gui_test::GuiDriver& driver, const char* name);

// The soldier "recruit" made, then logged in from the accounts' list; the walk goes on at the main
// menu with "Play".
void MakeAndLogInRecruit(gui_test::GuiDriver& driver);

// The recruit made and logged in, "Play", the in-game menu's "Leave", "Play" again, then "Quit" from
// the second mission's in-game menu.
void PlayLeavePlayAndQuit(gui_test::GuiDriver& driver);

// The recruit made and logged in, "Play", then the in-game menu's savegames twice: a save, then the
// load of that first savegame.
void PlaySaveAndLoad(gui_test::GuiDriver& driver);

// The recruit made and logged in, "Play", then the in-game menu's savegames three times: a save, the
// restart, then the load of that first savegame.
void PlaySaveRestartAndLoad(gui_test::GuiDriver& driver);

// In a later run of the program: the soldier of an earlier run (the account screen's list holds him,
// read from disk) logs in with the password "pw", "Play", then the in-game menu's savegames loads the
// first savegame.
void LogInAgainAndLoad(gui_test::GuiDriver& driver);

// The key at the loading screen's wait: Space goes down as the wait begins and up after it. A
// mission-step hook calls it with its road and step; true when it pressed or let go.
bool PressAtTheLoadWait(MissionRoad road, int step);

// The player's view turned to the middle of the object's box (nothing for null).
void TurnViewTo(DynamicObject* object);

// The key down in the drawn mission frame "at" and up in the next: a tap read by the frames after.
void TapKeyAt(int key, int frame, int at);

// What the cursor picks, as a walk's notes name it: "crate" (the envelope given), "nothing" or
// "something else".
std::string CursorPick(const Envelope* crate);

// The rounds left in the weapon the actor holds (its current unit's); 0 without one. A drop from one
// frame to the next is what the actor fired (a reload fills it again).
unsigned RoundsInGun(const Actor* actor);

// The first key bound to the action (an ACTION_ value of the key map); 0 when none is.
int KeyBoundTo(int action);

// Escape down in the drawn mission frame 3, 13, 23, ... and up in the next: the in-game menu opens
// for the driver's next pick every ten frames the mission runs.
void EscapeEveryTenFrames(int frame);

// The message console's newest line, added when it differs from the last one kept.
void KeepNewestMessage(std::vector<std::string>& messages);

// The message console's newest line, when it differs from `last`: it becomes `last` and is added to
// `kept`; true when it holds the text. False when the newest line is the one seen before.
bool NewMessageWith(std::string& last, std::string& kept, const char* text);

// The program run in this process as `zintar` without arguments, the mission's frames and load
// steps seen by the hooks given (cleared again after); the program's exit code. A death of the
// player that the play does not expect (ExpectPlayerDeath) ends the run at once: the play's frame
// and simulation hooks are called no more, the window is asked to close (the program leaves from the
// failure screen or the mission alike) and "player dead at frame N" is printed, N the drawn frame of
// the mission (counted from its load) in which he died. DriverLine then says so.
int RunTheProgram(void (*frame)(bool present), void (*step)(MissionRoad road, int step));
int RunTheProgram(const GameTestHooks& hooks);

// The play's player may die in the run that follows (or the one under way) without the run being
// stopped: the failure screen is part of the play, or the play kills him itself. Ends with the run.
void ExpectPlayerDeath();

// The driver's outcome as the child notes it: "driver: all steps taken" or "driver: steps left"
// followed by its error, and ", player dead at frame N" when an unexpected death stopped the run.
std::string DriverLine(const gui_test::GuiDriver& driver);

// A walk's report written to the file: the driver's line, each note on a line, then "messages:" and
// the message console's lines as kept.
void WriteWalkReport(const char* file, const gui_test::GuiDriver& driver, const std::vector<std::string>& notes,
                     const std::vector<std::string>& messages);

// The value of the line "key: value" of a job's report, or "(no line key)".
std::string Line(const std::string& text, const std::string& key);

// The sample mission "map_01" run in this process on the test clock from the tick given (its number
// printed as "clock start: N"), with the game's test hooks given; a screen shown instead of the
// mission (a failure to load, say) ends the run, its name kept in `screen`. A death of the player the
// play does not expect ends it as RunTheProgram's does, `screen` then holding "player dead at frame
// N". The program's exit code.
int PlayTheMission(std::uint32_t clockStart, const GameTestHooks& hooks, std::string* screen);

// The actor of this name in the world; null when there is none.
Actor* SoldierNamed(const char* name);

// The land's height at (x, z).
float GroundAt(float x, float z);

// The player and the sample's "jeep", with its seats, as a play's frame finds them; false when either
// is missing.
struct PlayerAndJeep {
    Actor* player = nullptr;
    Vehicle* jeep = nullptr;
    explicit operator bool() const { return player && jeep; }
};
PlayerAndJeep FindPlayerAndJeep();

// The player seated at the jeep's wheel (he takes the jeep as an item); true when he then sits in its
// driver's seat.
bool TakeTheWheel(Actor* player, Vehicle* jeep);

// The command ("quit": the program leaves; "quit -g": back to the menus) typed on console 0 once:
// `typed` marks it typed, and a call after that types nothing. True when this call typed it.
bool TypeQuitOnce(bool& typed, const char* quit = "quit");

// The player's eye set down at (x, z), as high over the ground as it stands now; his foot control's
// last position goes with it, so that the move is no step of his. The eye's height over the ground.
float SetPlayerDownAt(float x, float z);

// The soldier (when there is one) set on the ground at (x, z) and any walk of his stopped: held there
// each frame, a step he sets out on goes nowhere and he stands (and may fire) again.
void HoldSoldierAt(Actor* soldier, float x, float z);

// The soldier's body turned at once to look at (x, z) from where he stands, and the heading he turns
// towards set there too, so that he does not turn back.
void TurnSoldierTo(Actor* soldier, float x, float z);

// Every soldier but the fighter taken out of play, so that the fighter alone fights the player.
void TakeOutOfPlayAllBut(const Actor* fighter, const Actor* player);

// The angle on the ground between where the soldier looks and the way from him to (x, z), in
// degrees (0 to 180).
float DegreesOff(const Actor* soldier, float x, float z);

// True when the soldier's fight has the target locked.
bool LockedOn(const Actor* soldier, const Actor* target);

// The rounds the soldier fired since the last look, `rounds` the rounds in his gun then (kept anew
// for the next look): a reload fills the gun again and counts as none fired.
int RoundsFired(const Actor* soldier, unsigned& rounds);

// A play's child job run in the folder that PrepareSampleFolder made, and the notes it wrote there in
// the file named: a run that does not end with exit code 0, or notes without "quit: typed", fail the
// test (non-fatally: the notes are returned for the test's own checks and messages).
std::string RunPlayNotes(const char* job, const std::string& folder, const char* notesFile);

// A road's child job: the road's text written to "road.txt" in the folder, the job run there, and the
// notes it wrote in the file named. A run that does not end with exit code 0, or notes whose first line
// is not "driver: all steps taken", fail the test (non-fatally: the notes are returned for the test's
// own checks); "" when the road could not be written or the child did not end by itself.
std::string RunRoadNotes(const char* job, const std::string& folder, const std::string& road, const char* notesFile);

// The whole number on the notes' line "key: value" (0 when there is none).
int Number(const std::string& notes, const char* key);

// The number with a fraction on the notes' line "key: value" (0 when there is none).
float Decimal(const std::string& notes, const char* key);

// A drawn frame of a play's mission begun (a play's frame hook calls it when the frame is presented):
// `frames` counted on, the test clock moved on by `frameMs` and, every tenth frame, the notes written
// to the file named, so that a play that does not end in its time leaves them. The frame's number,
// from 1.
int BeginDrawnFrame(int& frames, std::uint32_t frameMs, const char* notesFile, std::string (*notes)());

// The mission played as PlayTheMission plays it, then the play's notes written to the file named as
// the run left them; the program's exit code.
int PlayAndNote(std::uint32_t clockStart, const GameTestHooks& hooks, std::string* screen, const char* notesFile,
                std::string (*notes)());

// The distance between two points over the ground (x and z).
float Flat(const Vector3& a, const Vector3& b);

// The view turned by the mouse towards (yaw, pitch), a step a frame; true once it looks there. A
// count turns the view by about 0.01 radians, the yaw growing to the right and the pitch downwards.
bool LookTowards(float yaw, float pitch);

// The yaw and pitch from the player's eye to the middle of the object's box.
void Towards(DynamicObject* object, float& yaw, float& pitch);

// Where each part is found in the text, each searched from the end of the one before it; npos for
// a part not found (the next is then searched from the last one found).
std::vector<std::size_t> InOrder(const std::string& text, const std::vector<std::string>& parts);

}  // namespace sample_walk
