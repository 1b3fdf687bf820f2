// The squadmate's orders last until the next one, each played in a child process of its own on the
// packed sample: `zintar` without arguments; the driver makes a soldier, picks the play mode
// "TACTICAL" (his mate "mate" with him, behind the start) and plays map_01 on the test clock from a
// fixed tick, 100 ms a frame. In the mission the player gives the order with the keys alone: he looks
// down at the ground a few metres before him, C opens the squad's menu, 1 picks the mate, and the
// order's keys follow. Then the play does what the order is about and the child notes what the mate
// did in "orders.txt":
//   "Move there" (1): where he stopped, and how far he was from there 15 s later;
//   "Follow me" (5): the player turns to the road behind him and walks 20 m; 5 s after he stops, how
//     far the mate is from him;
//   "Hold position" (4), given while he walks to a point of "Move there", "4" also pressed as the C
//     that opens the menu comes up: which menu that C opened and how far he strays over 20 s;
//   "Stance", "Crouch" (6, 2) and "Prone" (6, 3): his pose over 20 s;
//   "Attack" (2), the crosshair on the gate guard once the menu is open: whether the mate locks him
//     and fires within 20 s.
// Every number key the menu takes is also a weapon key of a new account (1 to 5): from the menu's key
// on, the child notes each frame whose player holds another weapon than the rifle he started with, or
// whose first-person view last drew no weapon or was changing weapons.
// "quit" typed at the console ends the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/weapons/weapon.h"
#include "ai/soldier/path_follower.h"
#include "core/frame_view.h"
#include "game/game_test_hooks.h"
#include "game/player/command_keys.h"
#include "game/player/cursor_pick.h"
#include "game/view/player_view.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "scene/views/first_person_view.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kStartTick = 5300000;
constexpr DWORD kFrameMs = 100;
constexpr int kFramesPerSecond = 10;
// A new account's key of the command menu ("cmd_menu_sel"), and the keys W (run forward) and 2 to 7.
constexpr int kKeyMenu = 0x2E;  // C
constexpr int kKeyForward = 0x11;
constexpr int KeyOfDigit(int digit)
{
    return kKeyCodeOne + digit - 1;
}
// The menu opened, the mate picked and the order's first key tapped at these frames.
constexpr int kMenuFrame = 10;
constexpr int kMateFrame = 14;
constexpr int kOrderFrame = 18;
constexpr int kMostFrames = 700;

enum OrderKind { ORDER_MOVE, ORDER_FOLLOW, ORDER_HOLD, ORDER_CROUCH, ORDER_PRONE, ORDER_ATTACK };

struct OrderRow {
    const char* job;
    OrderKind kind;
};
const OrderRow kRows[] = {
    {"squad_order_move", ORDER_MOVE},     {"squad_order_follow", ORDER_FOLLOW}, {"squad_order_hold", ORDER_HOLD},
    {"squad_order_crouch", ORDER_CROUCH}, {"squad_order_prone", ORDER_PRONE},   {"squad_order_attack", ORDER_ATTACK},
};

// A row as the test's name and its failures show it.
void PrintTo(const OrderRow& row, std::ostream* out)
{
    *out << row.job;
}

Vector3 PlayerFeet()
{
    const auto* player = static_cast<const Actor*>(g_frameView.player);
    return player ? player->GetPosition() : Vector3{};
}

bool Walking(const Actor* mate)
{
    return mate->follower && mate->follower->moving;
}

struct OrderPlay {
    OrderKind kind = ORDER_MOVE;
    int frame = 0;
    bool typed = false;
    std::string note;
    Vector3 home = {};
    // "Move there" and "Hold position": the walk's start and where he stood still.
    int walkFrame = -1;
    int holdFrame = -1;  // "Hold position": the frame its keys begin
    int menuStartsBeforeHold = 0;
    std::string holdMenu = "none";  // the menu its C opened
    int stillFrames = 0;
    int stillFrom = -1;
    int heldFrame = -1;  // the watch's first frame
    Vector3 heldAt = {};
    float mostStray = 0.0f;  // world units from where he stood still, the most over the watch
    int strayFrame = -1;
    // "Follow me": the player's turn and walk.
    int walkStart = -1, walkEnd = -1;
    Vector3 playerFrom = {};
    float mateToPlayer = -1.0f;
    std::string apartEachSecond;  // metres, from the order on
    // "Attack": the soldier under the crosshair when the order is given, and what the mate did.
    std::string picked;
    int lockedFrame = -1;
    int roundsFired = 0;
    unsigned rounds = 0;
    // The stance orders: frames watched and frames in the pose asked.
    int posedFrames = 0, watchedFrames = 0;
    std::string firstOtherPose;
    // The rifle in the player's hand at the start, and from the menu's key on the frames it was not
    // in hand or not drawn steady (the first of them named).
    const Weapon* rifle = nullptr;
    std::string rifleName = "none";
    int framesWithoutRifle = 0;
    std::string firstWithoutRifle;
};
OrderPlay g_play;

// Whether the player holds the rifle he started with and his view last drew it, not changing
// weapons; else what it saw, for the notes.
std::string RifleOutOfHand(int frame)
{
    const auto* player = static_cast<const Actor*>(g_frameView.player);
    const Weapon* held = player ? player->WeaponInHand() : nullptr;
    std::string seen;
    if (held != g_play.rifle)
        seen = std::string("in hand ") + (held ? held->name.Text() : "nothing");
    else if (g_firstPersonView.switching)
        seen = "the view changing weapons";
    else if (!g_firstPersonView.drew)
        seen = "no weapon drawn";
    return seen.empty() ? seen : seen + " at frame " + std::to_string(frame);
}

void Finish(const char* note = nullptr)
{
    if (note && g_play.note.empty())
        g_play.note = note;
    sample_walk::TypeQuitOnce(g_play.typed);
}

// The squad's menu opened and the mate's order given from frame `at` on: C, 1, then the keys.
void OrderKeys(int frame, int at, const std::vector<int>& digits)
{
    sample_walk::TapKeyAt(kKeyMenu, frame, at);
    sample_walk::TapKeyAt(kKeyCodeOne, frame, at + kMateFrame - kMenuFrame);
    for (size_t i = 0; i < digits.size(); ++i)
        sample_walk::TapKeyAt(KeyOfDigit(digits[i]), frame, at + kOrderFrame - kMenuFrame + 4 * static_cast<int>(i));
}

// The most he strays from where he stands at `from` until `until`; the play ends then.
void WatchStray(const Actor* mate, int frame, int from, int until)
{
    if (frame == from) {
        g_play.heldFrame = frame;
        g_play.heldAt = mate->GetPosition();
    } else if (frame > from) {
        const float stray = sample_walk::Flat(mate->GetPosition(), g_play.heldAt);
        if (stray > g_play.mostStray) {
            g_play.mostStray = stray;
            g_play.strayFrame = frame;
        }
    }
    if (frame >= until)
        Finish();
}

// Where he stood still after the walk began, and from then on the most he strays from there over
// `watchFrames`.
void WatchAfterTheWalk(const Actor* mate, int frame, int watchFrames)
{
    if (g_play.walkFrame < 0) {
        if (Walking(mate) && frame > kOrderFrame)
            g_play.walkFrame = frame;
        return;
    }
    // Still for half a second: the walk's end, not a step between two legs of it.
    if (g_play.stillFrom < 0) {
        if (Walking(mate)) {
            g_play.stillFrames = 0;
            return;
        }
        if (++g_play.stillFrames == 5)
            g_play.stillFrom = frame - 4;
        return;
    }
    WatchStray(mate, frame, g_play.stillFrom + 5, g_play.stillFrom + 5 + watchFrames);
}

// The player turned by the mouse to look along the yaw (radians), a step each frame; true once he does.
bool TurnPlayerTo(float yaw)
{
    const float off = std::remainder(yaw - GameGetYaw(), 6.2831853f);
    if (std::fabs(off) < 0.05f)
        return true;
    // A new soldier's mouse turns the view by 0.01 radians a count, the yaw growing to the right.
    const float counts = std::fmax(-40.0f, std::fmin(40.0f, off * 100.0f));
    PlatformInjectMouseMotion(static_cast<int>(counts), 0);
    return false;
}

void FollowPlay(const Actor* mate, int frame)
{
    // To the road behind the start, away from the outpost and past the mate's place.
    constexpr float kRoadYaw = 2.356f;
    constexpr float kWalk = 200.0f;
    constexpr int kSettleFrames = 5 * kFramesPerSecond;
    if (frame <= kOrderFrame + 10)
        return;
    if (frame % kFramesPerSecond == 0) {
        char apart[16];
        std::snprintf(apart, sizeof apart, " %.1f",
                      static_cast<double>(sample_walk::Flat(mate->GetPosition(), PlayerFeet()) / 10.0f));
        g_play.apartEachSecond += apart;
    }
    if (g_play.walkStart < 0) {
        if (TurnPlayerTo(kRoadYaw)) {
            g_play.walkStart = frame;
            g_play.playerFrom = PlayerFeet();
            PlatformInjectKey(kKeyForward, true);
        } else if (frame > kOrderFrame + 100) {
            PlatformInjectKey(kKeyForward, false);
            Finish("the player never turned to the road");
        }
        return;
    }
    if (g_play.walkEnd < 0) {
        if (sample_walk::Flat(PlayerFeet(), g_play.playerFrom) >= kWalk) {
            g_play.walkEnd = frame;
            PlatformInjectKey(kKeyForward, false);
        } else if (frame > g_play.walkStart + 30 * kFramesPerSecond) {
            PlatformInjectKey(kKeyForward, false);
            Finish("the player never walked 20 m");
        }
        return;
    }
    if (frame >= g_play.walkEnd + kSettleFrames) {
        g_play.mateToPlayer = sample_walk::Flat(mate->GetPosition(), PlayerFeet());
        Finish();
    }
}

void StancePlay(const Actor* mate, int frame, s32_t pose)
{
    // Two seconds to take the pose, then 20 s watched.
    constexpr int kFrom = kOrderFrame + 4 + 2 * kFramesPerSecond;
    constexpr int kUntil = kFrom + 20 * kFramesPerSecond;
    if (frame < kFrom)
        return;
    ++g_play.watchedFrames;
    if (mate->GetActorPose() == pose)
        ++g_play.posedFrames;
    else if (g_play.firstOtherPose.empty())
        g_play.firstOtherPose = std::to_string(mate->GetActorPose()) + " at frame " + std::to_string(frame);
    if (frame >= kUntil)
        Finish();
}

void AttackPlay(const Actor* mate, int frame)
{
    const Actor* guard = sample_walk::SoldierNamed("guard");
    if (frame == kOrderFrame) {
        const Actor* aimed = GamePickActorAtCursor();
        g_play.picked = aimed ? aimed->name.Text() : "nobody";
        g_play.rounds = sample_walk::RoundsInGun(mate);
    }
    if (frame <= kOrderFrame || !guard)
        return;
    if (g_play.lockedFrame < 0 && sample_walk::LockedOn(mate, guard))
        g_play.lockedFrame = frame;
    g_play.roundsFired += sample_walk::RoundsFired(mate, g_play.rounds);
    if (frame >= kOrderFrame + 20 * kFramesPerSecond || g_play.roundsFired > 0)
        Finish();
}

void OnMissionFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_play.frame;
    PlatformTestClockAdvance(kFrameMs);
    if (g_play.typed)
        return;
    const Actor* mate = sample_walk::SoldierNamed("mate");
    if (!mate) {
        Finish("the mate is missing");
        return;
    }
    if (frame == 1) {
        g_play.home = mate->GetPosition();
        const auto* player = static_cast<const Actor*>(g_frameView.player);
        g_play.rifle = player ? player->WeaponInHand() : nullptr;
        if (g_play.rifle)
            g_play.rifleName = g_play.rifle->name.Text();
    } else if (frame > kMenuFrame) {
        const std::string out = RifleOutOfHand(frame);
        if (!out.empty() && g_play.framesWithoutRifle++ == 0)
            g_play.firstWithoutRifle = out;
    }
    // The player looks down at the ground a few metres before him: C opens the squad's menu, not that
    // of a soldier under the crosshair. For "Attack" he looks up again, at the gate guard's chest,
    // once the menu is open.
    if (frame == 3)
        PlatformInjectMouseMotion(0, 120);
    if (frame == kMateFrame + 2 && g_play.kind == ORDER_ATTACK)
        PlatformInjectMouseMotion(0, -114);
    switch (g_play.kind) {
        case ORDER_MOVE:
            OrderKeys(frame, kMenuFrame, {1});
            WatchAfterTheWalk(mate, frame, 15 * kFramesPerSecond);
            break;
        case ORDER_FOLLOW:
            OrderKeys(frame, kMenuFrame, {5});
            FollowPlay(mate, frame);
            break;
        case ORDER_HOLD: {
            // Sent off, then held once he has walked 1 m of the way, while he is still off the crosshair
            // and 1.5 m or more from the player: C then opens the squad's menu, not his own. (The point
            // he was sent to lies under the crosshair, so the end of his walk passes under it; his path
            // and pace follow the mission's generator, which every sound that plays draws on too, so
            // the keys wait for where he is, not for a frame.)
            OrderKeys(frame, kMenuFrame, {1});
            int& holdAt = g_play.holdFrame;
            if (holdAt < 0 && frame > kOrderFrame && sample_walk::Flat(mate->GetPosition(), g_play.home) > 10.0f &&
                sample_walk::Flat(mate->GetPosition(), PlayerFeet()) > 15.0f && GamePickActorAtCursor() != mate) {
                holdAt = frame;
                g_play.menuStartsBeforeHold = g_commandMenuCalls.starts;
            }
            if (holdAt > 0) {
                OrderKeys(frame, holdAt, {4});
                // The menu the hold's C opened, seen before "1" picks a line of it.
                if (frame == holdAt + kMateFrame - kMenuFrame)
                    g_play.holdMenu = g_commandMenuCalls.starts == g_play.menuStartsBeforeHold ? "none"
                                      : !g_commandMenuCalls.target                             ? "the squad's"
                                      : g_commandMenuCalls.target == mate                      ? "the mate's own"
                                                                                               : "another soldier's";
                // A quick hand: "4" goes down just after C comes up, before the menu it opens is
                // drawn; the squad's list has no line 4, so it is the menu's key and does nothing.
                if (frame == holdAt + 1)
                    PlatformInjectKey(KeyOfDigit(4), true);
                else if (frame == holdAt + 2)
                    PlatformInjectKey(KeyOfDigit(4), false);
                // Half a second after the order's key, 20 s watched.
                const int from = holdAt + kOrderFrame - kMenuFrame + 5;
                WatchStray(mate, frame, from, from + 20 * kFramesPerSecond);
            }
            break;
        }
        case ORDER_CROUCH:
            OrderKeys(frame, kMenuFrame, {6, 2});
            StancePlay(mate, frame, ACTOR_POSE_CROUCH);
            break;
        case ORDER_PRONE:
            OrderKeys(frame, kMenuFrame, {6, 3});
            StancePlay(mate, frame, ACTOR_POSE_PRONE);
            break;
        case ORDER_ATTACK:
            OrderKeys(frame, kMenuFrame, {2});
            AttackPlay(mate, frame);
            break;
    }
    if (frame >= kMostFrames)
        Finish("the play ran out of frames");
}

void OnMissionStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        PlatformTestClockStart(kStartTick);
    sample_walk::PressAtTheLoadWait(road, step);
}

int PlayOrder(OrderKind kind)
{
    g_play = OrderPlay();
    g_play.kind = kind;
    gui_test::GuiDriver driver;
    sample_walk::MakeSoldierAndPlayTactical(driver, "leader");
    const int exitCode = sample_walk::RunTheProgram(OnMissionFrame, OnMissionStep);
    PlatformTestClockStop();
    const OrderPlay& p = g_play;
    char text[1536];
    std::snprintf(
        text, sizeof text,
        "start tick: %lu\nframes: %d\nwalk from frame: %d\nhold from frame: %d\nhold menu: %s\nwatched from frame: %d\n"
        "most stray: %.1f\nmost stray at frame: %d\nplayer walk: frames %d to %d\n"
        "mate to player: %.1f\nmetres apart each second:%s\nframes watched: %d\nframes in the pose: "
        "%d\nother pose: %s\npicked: %s\nlocked from frame: %d\nrounds fired: %d\n"
        "rifle at the start: %s\nframes without the rifle drawn: %d\nfirst of them: %s\n"
        "quit: %s\nnote: %s\n",
        static_cast<unsigned long>(kStartTick), p.frame, p.walkFrame, p.holdFrame, p.holdMenu.c_str(), p.heldFrame,
        static_cast<double>(p.mostStray), p.strayFrame, p.walkStart, p.walkEnd, static_cast<double>(p.mateToPlayer),
        p.apartEachSecond.c_str(), p.watchedFrames, p.posedFrames, p.firstOtherPose.c_str(), p.picked.c_str(),
        p.lockedFrame, p.roundsFired, p.rifleName.c_str(), p.framesWithoutRifle, p.firstWithoutRifle.c_str(),
        p.typed ? "typed" : "never", p.note.c_str());
    WriteFileBytes("orders.txt", sample_walk::DriverLine(driver) + "\n" + text);
    return exitCode;
}

const bool g_moveJob = RegisterChildJob("squad_order_move", [] { return PlayOrder(ORDER_MOVE); });
const bool g_followJob = RegisterChildJob("squad_order_follow", [] { return PlayOrder(ORDER_FOLLOW); });
const bool g_holdJob = RegisterChildJob("squad_order_hold", [] { return PlayOrder(ORDER_HOLD); });
const bool g_crouchJob = RegisterChildJob("squad_order_crouch", [] { return PlayOrder(ORDER_CROUCH); });
const bool g_proneJob = RegisterChildJob("squad_order_prone", [] { return PlayOrder(ORDER_PRONE); });
const bool g_attackJob = RegisterChildJob("squad_order_attack", [] { return PlayOrder(ORDER_ATTACK); });

float Float(const std::string& notes, const char* key)
{
    return std::stof(sample_walk::Line(notes, key));
}

class SampleSquadOrders : public TempDirTest, public ::testing::WithParamInterface<OrderRow> {};

TEST_P(SampleSquadOrders, TheMateDoesWhatHisOrderSaysUntilTheNext)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const OrderRow& row = GetParam();
    const std::string notes = sample_walk::RunPlayNotes(row.job, TempPath(), "orders.txt");
    ASSERT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    // The menu's number keys choose orders and nothing else: the rifle stays in hand, drawn.
    EXPECT_EQ(sample_walk::Line(notes, "rifle at the start"), "rifle") << notes;
    EXPECT_EQ(sample_walk::Number(notes, "frames without the rifle drawn"), 0)
        << "after the menu's keys the player's rifle was out of his hand or not drawn in "
        << sample_walk::Number(notes, "frames without the rifle drawn") << " frames, the first "
        << sample_walk::Line(notes, "first of them") << "\n"
        << notes;
    switch (row.kind) {
        case ORDER_MOVE:
            ASSERT_GE(sample_walk::Number(notes, "watched from frame"), 0) << "he never set out or never stopped\n"
                                                                           << notes;
            EXPECT_LE(Float(notes, "most stray"), 20.0f)
                << "after \"Move there\" he left the point he walked to within 15 s (world units, 10 a metre)\n"
                << notes;
            break;
        case ORDER_HOLD:
            ASSERT_GE(sample_walk::Number(notes, "watched from frame"), 0) << "the hold was never given\n" << notes;
            EXPECT_EQ(sample_walk::Line(notes, "hold menu"), "the squad's")
                << "the C of the hold, with the crosshair off the mate, opened another menu than the squad's\n"
                << notes;
            EXPECT_LE(Float(notes, "most stray"), 10.0f)
                << "after \"Hold position\" he strayed more than 1 m within 20 s (world units, 10 a metre)\n"
                << notes;
            break;
        case ORDER_FOLLOW: {
            const float apart = Float(notes, "mate to player");
            EXPECT_LE(apart, 50.0f) << "after \"Follow me\" and a walk of 20 m the mate is more than 5 m from "
                                       "the player (world units, 10 a metre)\n"
                                    << notes;
            EXPECT_GE(apart, 20.0f) << "after \"Follow me\" the mate stands within 2 m of the player\n" << notes;
            break;
        }
        case ORDER_ATTACK:
            ASSERT_EQ(sample_walk::Line(notes, "picked"), "guard") << "the crosshair was not on the gate guard\n"
                                                                   << notes;
            EXPECT_GE(sample_walk::Number(notes, "locked from frame"), 0)
                << "after \"Attack\" on the gate guard the mate never had him locked\n"
                << notes;
            EXPECT_GT(sample_walk::Number(notes, "rounds fired"), 0)
                << "after \"Attack\" on the gate guard the mate fired no round within 20 s\n"
                << notes;
            break;
        case ORDER_CROUCH:
        case ORDER_PRONE:
            EXPECT_GT(sample_walk::Number(notes, "frames watched"), 0) << notes;
            EXPECT_EQ(sample_walk::Number(notes, "frames in the pose"), sample_walk::Number(notes, "frames watched"))
                << "the stance ordered did not hold for 20 s (poses: 0 standing, 1 crouched, 2 prone)\n"
                << notes;
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, SampleSquadOrders, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<OrderRow>& row) { return std::string(row.param.job); });

}  // namespace
