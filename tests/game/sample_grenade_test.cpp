// The player's hand grenade as he uses it with keys and clicks, in the first-person view and in the
// view from outside ("gbthirdperson"): in the program itself (a child process on the packed sample,
// "-m map_01", its mission on the test clock at 100 ms a frame, started at a fixed tick so that a play
// repeats). The player is set down in the open south of the fence, every soldier out of play so that
// nobody fires; the grenade key takes the grenade in hand, a click throws it a little up along the
// view. Once the charge lies still a soldier of the outpost ("guard_e") is held where it lies. After
// the burst the reload key takes the next grenade and a click throws it. The child notes in
// "grenade.txt" whether the switch ended, how far the charge flew from where it left the hand, the
// thrower's and the soldier's health before and after the burst, whether the second one left, and in
// how many frames the first-person view drew the grenade being taken out, in hand and thrown.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "actors/weapons/projectile.h"
#include "actors/weapons/weapon.h"
#include "core/frame_view.h"
#include "core/input/actions.h"
#include "game/game_cvars.h"
#include "game/game_test_hooks.h"
#include "game/view/player_view.h"
#include "map/registry/world_registry.h"
#include "platform/test_input.h"
#include "platform/win32.h"
#include "scene/views/first_person_view.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kFrameMs = 100;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7900000;
// The frame the player is set down in (the mission has settled by then) and the grenade key's tap.
constexpr int kSetDownFrame = 10;
constexpr int kGrenadeKeyFrame = 12;
// The most frames given to the switch, to the charge's flight and fuse, and to the second throw.
constexpr int kSwitchFrames = 40;
constexpr int kBurstFrames = 100;
constexpr int kSecondFrames = 40;
// The reload key's tap comes this many frames after the burst, the second click as many after it.
constexpr int kReloadAfter = 5;
constexpr int kClickAfterReload = 15;
// World units (ten a metre): the player in the open south of the fence, throwing east, a little up.
constexpr float kSceneX = 0.0f, kSceneZ = -80.0f;
constexpr float kThrowYaw = 3.14159265f / 2.0f;
constexpr float kThrowPitch = -0.25f;
// A charge that moves less than this in a frame lies still.
constexpr float kStill = 0.05f;
const char* const kVictim = "guard_e";
const char* const kCharge = "grenade_charge";
const char* const kNotes = "grenade.txt";

enum class Stage { Wait, Switch, Flight, Reload, Second, Done };

struct GrenadePlay {
    int frames = 0;
    bool thirdPerson = false;
    Stage stage = Stage::Wait;
    int stageFrame = 0;
    bool switchEnded = false;
    int switchFrames = -1;
    const void* charge = nullptr;  // the first charge, once seen
    Vector3 launch{};
    Vector3 last{};
    float farthest = 0.0f;  // across the ground: a charge dropped at the hand has flown nowhere
    bool lying = false;
    float throwerBefore = -1.0f, throwerAfter = -1.0f;
    float victimBefore = -1.0f, victimAfter = -1.0f;
    float throwerToBurst = -1.0f;
    bool burst = false;
    bool secondThrown = false;
    // The frames the first-person view drew the grenade in, by its phase: taken out, in hand, thrown.
    int drawnTakingOut = 0, drawnInHand = 0, drawnThrown = 0;
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
GrenadePlay g_play;

// The first live charge of the grenade other than the one given; null when there is none.
Projectile* ChargeOtherThan(const void* known)
{
    DynamicObject** objects = nullptr;
    s32_t count = 0;
    DynObjectsGet(&objects, &count);
    for (s32_t i = 0; i < count; ++i) {
        DynamicObject* object = objects[i];
        if (object && object != known && object->typeId == OBJECT_TYPE_PROJECTILE &&
            std::string(object->name.Text()) == kCharge)
            return static_cast<Projectile*>(object);
    }
    return nullptr;
}

bool StillThere(const void* charge)
{
    DynamicObject** objects = nullptr;
    s32_t count = 0;
    DynObjectsGet(&objects, &count);
    for (s32_t i = 0; i < count; ++i) {
        if (objects[i] == charge)
            return true;
    }
    return false;
}

float Distance(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The distance in x and z: how far over the ground, whatever the heights.
float AcrossTheGround(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// What the first-person view drew in the frame before (the hook runs before the frame), counted by
// the grenade's phase while the grenade is in the hand.
void NoteGrenadeDrawn(const Actor* player)
{
    const Weapon* held = player->WeaponInHand();
    if (!held || held->slotType != WEAPON_SLOT_GRENADE || !g_firstPersonView.drew)
        return;
    switch (g_firstPersonView.slot) {
        case FP_SLOT_SWITCH_TO:
            ++g_play.drawnTakingOut;
            break;
        case FP_SLOT_AIM:
            ++g_play.drawnInHand;
            break;
        case FP_SLOT_SHOT:
        case FP_SLOT_SHOT_DONE:
        case FP_SLOT_SHOT_DONE_EMPTY:
            ++g_play.drawnThrown;
            break;
        default:
            break;
    }
}

void Next(Stage stage, int frame)
{
    g_play.stage = stage;
    g_play.stageFrame = frame;
}

void Finish(const char* note)
{
    if (note && g_play.note.empty())
        g_play.note = note;
    PlatformInjectMouseButton(0, false);
    g_play.stage = Stage::Done;
    sample_walk::TypeQuitOnce(g_play.quitTyped);
}

std::string Notes();

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, kNotes, Notes);
    gbthirdperson.SetBool(g_play.thirdPerson);
    auto* player = static_cast<Actor*>(g_frameView.player);
    Actor* victim = sample_walk::SoldierNamed(kVictim);
    if (frame < kSetDownFrame || g_play.stage == Stage::Done)
        return;
    if (!player || !victim) {
        Finish("the player or the soldier is missing");
        return;
    }
    GameSetYawPitch(kThrowYaw, kThrowPitch);
    if (frame > kGrenadeKeyFrame)
        NoteGrenadeDrawn(player);
    const int at = frame - g_play.stageFrame;
    switch (g_play.stage) {
        case Stage::Wait:
            if (frame == kSetDownFrame) {
                sample_walk::SetPlayerDownAt(kSceneX, kSceneZ);
                sample_walk::TakeOutOfPlayAllBut(nullptr, player);
            }
            sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_SET_GRENADE), frame, kGrenadeKeyFrame);
            if (frame > kGrenadeKeyFrame)
                Next(Stage::Switch, frame);
            break;
        case Stage::Switch: {
            const Weapon* held = player->WeaponInHand();
            if (held && held->slotType == WEAPON_SLOT_GRENADE && !g_firstPersonView.switching) {
                g_play.switchEnded = true;
                g_play.switchFrames = frame - kGrenadeKeyFrame;
                g_play.throwerBefore = player->GetHealth();
                g_play.victimBefore = victim->GetHealth();
                Next(Stage::Flight, frame);
            } else if (at >= kSwitchFrames) {
                Finish("the grenade was never taken in hand");
            }
            break;
        }
        case Stage::Flight: {
            PlatformInjectMouseButton(0, at == 1);
            if (!g_play.charge) {
                if (Projectile* charge = ChargeOtherThan(nullptr)) {
                    g_play.charge = charge;
                    g_play.launch = charge->launchPosition;
                    g_play.last = charge->GetPosition();
                }
            } else if (StillThere(g_play.charge)) {
                const Vector3 now = static_cast<const Projectile*>(g_play.charge)->GetPosition();
                g_play.farthest = std::fmax(g_play.farthest, AcrossTheGround(now, g_play.launch));
                if (Distance(now, g_play.last) < kStill)
                    g_play.lying = true;
                if (g_play.lying)
                    sample_walk::HoldSoldierAt(victim, now.x, now.z);
                g_play.last = now;
            } else {
                g_play.burst = true;
                g_play.throwerAfter = player->GetHealth();
                g_play.victimAfter = victim->GetHealth();
                const Vector3 thrower = player->GetPosition();
                g_play.throwerToBurst = Distance(thrower, g_play.last);
                Next(Stage::Reload, frame);
                break;
            }
            if (at >= kBurstFrames)
                Finish(g_play.charge ? "the charge never burst" : "no charge left the hand");
            break;
        }
        case Stage::Reload:
            sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_RELOAD), at, kReloadAfter);
            if (at > kReloadAfter)
                Next(Stage::Second, frame);
            break;
        case Stage::Second:
            PlatformInjectMouseButton(0, at == kClickAfterReload);
            if (at > kClickAfterReload && ChargeOtherThan(g_play.charge)) {
                g_play.secondThrown = true;
                Finish(nullptr);
            } else if (at >= kClickAfterReload + kSecondFrames) {
                Finish(nullptr);
            }
            break;
        case Stage::Done:
            break;
    }
}

std::string Notes()
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nview: %s\nframes: %d\nswitch ended: %s\nswitch frames: %d\n"
                  "charge flew: %.2f\ncharge lay still: %s\nburst: %s\nthrower before: %.1f\n"
                  "thrower after: %.1f\nthrower from burst: %.2f\nsoldier before: %.1f\nsoldier after: %.1f\n"
                  "second thrown: %s\ndrawn taking out: %d\ndrawn in hand: %d\ndrawn thrown: %d\nquit: %s\n"
                  "screen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.thirdPerson ? "third person" : "first person",
                  g_play.frames, g_play.switchEnded ? "yes" : "no", g_play.switchFrames,
                  static_cast<double>(g_play.farthest), g_play.lying ? "yes" : "no", g_play.burst ? "yes" : "no",
                  static_cast<double>(g_play.throwerBefore), static_cast<double>(g_play.throwerAfter),
                  static_cast<double>(g_play.throwerToBurst), static_cast<double>(g_play.victimBefore),
                  static_cast<double>(g_play.victimAfter), g_play.secondThrown ? "yes" : "no", g_play.drawnTakingOut,
                  g_play.drawnInHand, g_play.drawnThrown, g_play.quitTyped ? "typed" : "never", g_play.screen.c_str(),
                  g_play.note.c_str());
    return text;
}

int Play(bool thirdPerson)
{
    g_play = GrenadePlay();
    g_play.thirdPerson = thirdPerson;
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, kNotes, Notes);
}

const bool g_firstJob = RegisterChildJob("grenade_in_first_person", [] { return Play(false); });
const bool g_thirdJob = RegisterChildJob("grenade_in_third_person", [] { return Play(true); });

struct View {
    const char* name;
    const char* job;
    bool firstPerson;
};

class SampleGrenade : public TempDirTest, public testing::WithParamInterface<View> {};

TEST_P(SampleGrenade, ThrownItFliesBurstsWhereItLiesAndSparesTheThrowerAndTheReloadTakesTheNext)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const std::string notes = sample_walk::RunPlayNotes(GetParam().job, TempPath(), kNotes);
    EXPECT_EQ(sample_walk::Line(notes, "switch ended"), "yes")
        << "after the grenade key the switch never ended: the player is left without a weapon\n"
        << notes;
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    EXPECT_GE(sample_walk::Decimal(notes, "charge flew"), 15.0f)
        << "the charge flew " << sample_walk::Line(notes, "charge flew")
        << " units across the ground from where it left the hand, wanted 15 or more\n"
        << notes;
    EXPECT_EQ(sample_walk::Decimal(notes, "thrower after"), sample_walk::Decimal(notes, "thrower before"))
        << "the thrower's health went from " << sample_walk::Line(notes, "thrower before") << " to "
        << sample_walk::Line(notes, "thrower after") << " with the burst "
        << sample_walk::Line(notes, "thrower from burst") << " units from him, wanted it kept\n"
        << notes;
    EXPECT_LT(sample_walk::Decimal(notes, "soldier after"), sample_walk::Decimal(notes, "soldier before"))
        << "the soldier standing where the charge burst kept his health " << sample_walk::Line(notes, "soldier before")
        << ", wanted him hurt\n"
        << notes;
    EXPECT_EQ(sample_walk::Line(notes, "second thrown"), "yes")
        << "after the reload key a click threw no second grenade\n"
        << notes;
    if (!GetParam().firstPerson)
        return;
    // In the first-person view the grenade is seen being taken out, in the hand and thrown.
    for (const char* phase : {"drawn taking out", "drawn in hand", "drawn thrown"})
        EXPECT_GT(sample_walk::Decimal(notes, phase), 0.0f)
            << "the first-person view drew the grenade in no frame (\"" << phase << ": "
            << sample_walk::Line(notes, phase) << "\"), wanted it seen\n"
            << notes;
}

INSTANTIATE_TEST_SUITE_P(Views, SampleGrenade,
                         testing::Values(View{"FirstPerson", "grenade_in_first_person", true},
                                         View{"ThirdPerson", "grenade_in_third_person", false}),
                         [](const testing::TestParamInfo<View>& view) { return std::string(view.param.name); });

}  // namespace
