// What a soldier's rule script perceives and fights with: events with their reaction delay, target
// locking and the lockers, the hit probability, the radius broadcasts and a mission without player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "actors/weapons/weapon.h"
#include "ai/soldier/ai_events.h"
#include "core/frame_view.h"
#include "map/terrain/map_state.h"
#include "ai/script/script_functions.h"
#include "ai/ai_mission_fixture.h"

namespace {

using AIPerception = AIMission;

// Asks the soldier's script function whether event id is pending. The result is preset to a
// nonzero value, so a GetEvent that writes nothing reads as true and only a written zero reads as
// false.
bool Event(AIInterface* soldier, s32_t id)
{
    void* args[1] = {&id};
    g_scriptResult.asBool = 7;
    soldier->GetEvent(args);
    return g_scriptResult.asBool != 0;
}

TEST_F(AIPerception, AnEventIsSeenOnceAfterTheReactionDelay)
{
    // The event is raised at time 1000, and the loop below starts at that same tick.
    AIInterface* soldier = Soldier("alpha", 0.0f);
    soldier->RaiseEvent(2, 1000);
    u32_t firstSeen = 0;
    // Steps the clock one millisecond at a time to find the first tick that reports the event. If
    // it is never seen, firstSeen stays 0 and fails the lower bound.
    for (u32_t t = 1000; t < 3000 && !firstSeen; ++t) {
        g_frameView.aiTime = t;
        if (Event(soldier, 2))
            firstSeen = t;
    }
    EXPECT_GE(firstSeen, 1500u) << "500 ms of reaction delay at least";
    // The accepted window runs from 1500 to 2249: the fixed 500 ms after the raise at 1000, plus
    // up to 749 ms more.
    EXPECT_LE(firstSeen, 1500u + 749u);
    // Ten seconds on, any delay has long passed, so a false read here can only mean the first read
    // used the event up.
    g_frameView.aiTime = firstSeen + 10000;
    EXPECT_FALSE(Event(soldier, 2)) << "consumed";
    // Ids that were never raised, including a negative one, must read false.
    for (s32_t id : {40, 32, -1})
        EXPECT_FALSE(Event(soldier, id)) << id;
    // Preset to 1 so the test shows that GetEvent writes 0 when it gets no argument array.
    g_scriptResult.asBool = 1;
    soldier->GetEvent(nullptr);
    EXPECT_EQ(g_scriptResult.asBool, 0) << "no argument";
}

// The reach is in script units, a tenth of the world's, as the player-distance test shows. A reach
// of 10 is 100 world units, a third of it about 33.3. The aimed-at enemy at 40 is too far and at
// 20 within, and a free enemy at exactly 100 is outside the strict reach.
TEST_F(AIPerception, LockTargetPrefersAFreeEnemyAndKeepsTheOldOneWhenNoneIsInSight)
{
    struct Case {
        const char* what;
        float lockedAt;  // the enemy someone already aims at
        float freeAt;
        int expected;  // 0 none, 1 the aimed-at one, 2 the free one
    };
    const Case cases[] = {
        {"a free enemy farther away wins", 40.0f, 80.0f, 2},
        {"an aimed-at enemy counts only within a third of the reach", 20.0f, 80.0f, 1},
        {"the reach is strict", 40.0f, 100.0f, 0},
    };
    // Each case builds its own four soldiers and removes and deletes them at the end, so no locker
    // or visible enemy carries over into the next case.
    for (const Case& c : cases) {
        AIInterface* soldier = Soldier("shooter", 0.0f);
        AIInterface* aimedAt = Soldier("aimedAt", c.lockedAt);
        AIInterface* free = Soldier("free", c.freeAt);
        AIInterface* other = Soldier("other", 500.0f);
        // The far-off soldier locking this enemy is what makes it "already aimed at".
        aimedAt->AddLocker(other);
        g_frameView.aiTime = 5000;
        soldier->queryStamps[1] = g_frameView.aiTime;  // what it sees this tick
        soldier->visibleEnemies.Add(aimedAt);
        soldier->visibleEnemies.Add(free);
        // The reach goes to LockTarget through the same pointer-array convention that script
        // functions use.
        float reach = 10.0f;
        void* args[1] = {&reach};
        soldier->LockTarget(args);
        AIInterface* expected = c.expected == 0 ? nullptr : c.expected == 1 ? aimedAt : free;
        EXPECT_EQ(g_scriptResult.asBool, expected ? 1 : 0) << c.what;
        EXPECT_EQ(soldier->lockedTarget, expected) << c.what;
        if (expected) {
            // A successful lock appends the shooter as the newest entry in the target's locker
            // list.
            EXPECT_EQ(expected->lockers[expected->lockerCount - 1], soldier) << c.what;
        }
        for (AIInterface* s : {soldier, aimedAt, free, other}) {
            AIRemoveInterface(s);
            delete s;
        }
    }

    // Second part: a target is locked beforehand, and no enemy is visible this tick.
    AIInterface* soldier = Soldier("shooter", 0.0f);
    AIInterface* old = Soldier("old", 30.0f);
    soldier->LockOnInterface(old);
    g_frameView.aiTime = 6000;
    soldier->queryStamps[1] = g_frameView.aiTime;
    float reach = 10.0f;
    void* args[1] = {&reach};
    g_scriptResult.asBool = 1;
    soldier->LockTarget(args);
    // LockTarget reports failure but keeps the old lock rather than clearing it.
    EXPECT_EQ(g_scriptResult.asBool, 0);
    EXPECT_EQ(soldier->lockedTarget, old);
    // Unlocking also takes the shooter out of the old target's lockers, leaving the count at zero.
    soldier->UnlockTarget();
    EXPECT_EQ(soldier->lockedTarget, nullptr);
    EXPECT_EQ(old->lockerCount, 0u) << "unlocking leaves the target's lockers";
}

// The seventeenth locker is dropped because the list is full, and a second add of the same hunter
// is dropped as a duplicate.
TEST_F(AIPerception, ASeventeenthOrRepeatedLockerIsIgnored)
{
    AIInterface* target = Soldier("target", 0.0f);
    std::vector<AIInterface*> hunters;
    for (int i = 0; i < 17; ++i)
        hunters.push_back(Soldier("hunter", 10.0f));
    for (AIInterface* hunter : hunters)
        target->AddLocker(hunter);
    target->AddLocker(hunters[0]);
    EXPECT_EQ(target->lockerCount, AI_LOCKER_CAPACITY);
    for (u32_t i = 0; i < AI_LOCKER_CAPACITY; ++i)
        EXPECT_EQ(target->lockers[i], hunters[i]);
    // Removal swaps the last locker into the freed slot, so the list is not kept in insertion
    // order. The count falls to 15, which leaves room for the hunter that was refused before.
    target->RemoveLocker(hunters[2]);
    EXPECT_EQ(target->lockers[2], hunters[15]) << "the last moves into the freed place";
    target->AddLocker(hunters[16]);
    EXPECT_EQ(target->lockers[15], hunters[16]);
}

// The cases pin the certain range up to 50, the zero from 1000 on, and one value in between.
TEST_F(AIPerception, HitProbabilityFallsFromCertainAtFiftyToNoneAtAThousand)
{
    const struct {
        float distance;
        float expected;
    } cases[] = {{0.0f, 100.0f}, {50.0f, 100.0f}, {500.0f, 75.18797f}, {1000.0f, 0.0f}, {1500.0f, 0.0f}};
    AIInterface* soldier = Soldier("shooter", 0.0f);
    // Preset to 5 so the test shows that a soldier with no locked target writes 0.
    g_scriptResult.asFloat = 5.0f;
    soldier->GetHitProbability(nullptr);
    EXPECT_EQ(g_scriptResult.asFloat, 0.0f) << "no target";
    AIInterface* target = Soldier("target", 0.0f);
    soldier->lockedTarget = target;
    for (const auto& c : cases) {
        // The shooter stands at the origin, so moving the target along z makes its distance equal
        // c.distance.
        target->body->SetPosition({0.0f, 0.0f, c.distance});
        soldier->GetHitProbability(nullptr);
        EXPECT_NEAR(g_scriptResult.asFloat, c.expected, 1e-3f) << c.distance;
    }
}

// A body that records the aim it is asked to fire with.
class AimRecorder : public Actor {
public:
    // Records the requested yaw and pitch instead of firing, and reports the shot as made.
    bool FireAt(float yaw, float pitchAngle, bool, bool) override
    {
        shots.push_back({yaw, pitchAngle});
        return true;
    }
    std::vector<std::pair<float, float>> shots;
};

// A body's heading faces away from where it looks: a shooter at the origin faces a target along +x
// with this heading.
constexpr float kFacingAlongX = -1.5707964f;

// The soldier's body swapped for a recorder holding a weapon, turned to face along +x.
AimRecorder* GiveRecorder(AIInterface* soldier, std::vector<Actor*>& bodies, Weapon** weaponOut = nullptr)
{
    // The recorder is pushed into the caller's list of bodies, and the old body's back-pointer is
    // cleared so only the recorder refers to the soldier.
    auto* recorder = new AimRecorder();
    bodies.push_back(recorder);
    soldier->body->ai = nullptr;
    soldier->body = recorder;
    recorder->ai = soldier;
    auto* weapon = new Weapon();
    // Slot 0 is filled and selected, so Fire finds a weapon in hand.
    recorder->weapons[0] = weapon;
    recorder->weaponOwned[0] = true;
    recorder->selectedSlot = 0;
    recorder->SetHeading(kFacingAlongX);
    if (weaponOut)
        *weaponOut = weapon;
    return recorder;
}

TEST_F(AIPerception, FireScattersWithLightAndFogAndTheSideWeaponTurnsFirst)
{
    AIInterface* soldier = Soldier("shooter", 0.0f);
    AIInterface* target = Soldier("target", 500.0f);
    Weapon* weapon = nullptr;
    AimRecorder* recorder = GiveRecorder(soldier, m_bodies, &weapon);
    // The pitch scatter is half the yaw scatter, which is why the pitch bound below is half the
    // yaw bound.
    soldier->entity->scatter[0] = 0.2f;
    soldier->entity->scatter[1] = 0.1f;
    soldier->Fire(nullptr);
    EXPECT_TRUE(recorder->shots.empty()) << "no target";
    soldier->lockedTarget = target;

    // The map's sight factors are saved here and restored after the loop, so later tests see them
    // unchanged.
    const float savedLight = g_map.sightLightFactor, savedRange = g_map.sightRangeFactor;
    struct Case {
        float light, fog;
        float bound;  // the largest yaw error: the scatter scaled by (1 - light) x (1 - fog)
    };
    // Worked bound for the last case: 0.2 × (1 − 0.5) × (1 − 0.5) = 0.05. With full light and fog
    // the bound is 0, so every shot must be exact.
    for (const Case c :
         {Case{1.0f, 1.0f, 0.0f}, Case{0.0f, 0.0f, 0.2f}, Case{0.5f, 0.0f, 0.1f}, Case{0.5f, 0.5f, 0.05f}}) {
        g_map.sightLightFactor = c.light;
        g_map.sightRangeFactor = c.fog;
        float largest = 0.0f;
        // Two hundred shots per case, so the largest error seen comes near the bound whenever the
        // scatter is actually applied.
        for (int i = 0; i < 200; ++i) {
            recorder->shots.clear();
            soldier->Fire(nullptr);
            ASSERT_EQ(recorder->shots.size(), 1u);
            // The shot takes the angles of a view, which looks half a turn round from the body's heading.
            const float yawError = std::fabs(recorder->shots[0].first - (recorder->GetHeading() + 3.1415927f));
            EXPECT_LE(yawError, c.bound + 1e-6f);
            EXPECT_LE(std::fabs(recorder->shots[0].second - recorder->GetPitch()), c.bound / 2.0f + 1e-6f);
            largest = std::max(largest, yawError);
        }
        EXPECT_GE(largest, c.bound * 0.8f) << "the errors fill the range";
    }
    g_map.sightLightFactor = savedLight;
    g_map.sightRangeFactor = savedRange;

    // The side-firing weapon: a 30 degree turn, and no shot at a target within 60 units.
    weapon->aiType = 3;
    // The body turns 30 degrees (0.5236 rad) in both passes, but only fires at 61, just beyond the
    // 60-unit minimum.
    for (const float distance : {60.0f, 61.0f}) {
        target->body->SetPosition({distance, 0.0f, 0.0f});
        // The heading is reset before each pass, so the turn is always measured from the same
        // start.
        recorder->SetHeading(kFacingAlongX);
        const float before = recorder->GetHeading();
        recorder->shots.clear();
        soldier->Fire(nullptr);
        EXPECT_NEAR(recorder->GetHeading(), before - 0.5235988f, 1e-5f) << distance;
        EXPECT_EQ(recorder->shots.size(), distance > 60.0f ? 1u : 0u) << distance;
    }
}

// A round leaves along the body's heading: a body still turned away (along the walk it just ended,
// say) holds its fire until it faces the target within 5 degrees; a prone body's extra 2.5 degree
// turn is within that.
TEST_F(AIPerception, FireWaitsUntilTheBodyFacesTheTarget)
{
    AIInterface* soldier = Soldier("shooter", 0.0f);
    soldier->lockedTarget = Soldier("target", 30.0f);
    AimRecorder* recorder = GiveRecorder(soldier, m_bodies);
    const struct {
        float offDegrees;  // the body's heading less the heading to the target
        bool fires;
    } cases[] = {{0.0f, true},   {-2.5f, true},  {4.5f, true},    {-4.5f, true},   {6.0f, false},
                 {-6.0f, false}, {90.0f, false}, {-90.0f, false}, {180.0f, false}, {355.5f, true}};
    for (const auto& c : cases) {
        // The factor converts degrees to radians. A heading 355.5 degrees off is 4.5 degrees the
        // other way after a full turn, so it fires, which shows the facing check wraps the angle.
        recorder->SetHeading(kFacingAlongX + c.offDegrees * 0.0174533f);
        recorder->shots.clear();
        soldier->Fire(nullptr);
        EXPECT_EQ(recorder->shots.size(), c.fires ? 1u : 0u)
            << "body turned " << c.offDegrees << " degrees off the target: wanted " << (c.fires ? "a shot" : "none");
    }
}

TEST_F(AIPerception, BroadcastsSkipFriendsOfTheSourceItsBodyAndSoldiersOutOfPlay)
{
    // The third argument is the team: the source and the friend share team 2, and the others are
    // on team 0.
    AIInterface* source = Soldier("source", 0.0f, 2);
    AIInterface* enemy = Soldier("enemy", 100.0f, 0);
    AIInterface* friendly = Soldier("friend", 100.0f, 2);
    AIInterface* gone = Soldier("gone", 100.0f, 0);
    AIInterface* far = Soldier("far", 1601.0f, 0);
    gone->outOfPlay = 1;
    struct Case {
        s32_t kind;
        bool friendHears;
    };
    for (const Case c : {Case{AI_EVENT_IMPACT, false}, Case{AI_EVENT_SHOT, false}, Case{AI_EVENT_DEATH, true},
                         Case{AI_EVENT_EXPLOSION, true}}) {
        // Flags are cleared before each kind, so one broadcast's marks cannot satisfy the next
        // case.
        for (AIInterface* s : {source, enemy, friendly, gone, far})
            s->eventFlags[c.kind] = 0;
        // The radius of 150 script units reaches 1500 world units around (100, 0, 0). That covers
        // everyone except the soldier at 1601, while the source's own body is skipped on purpose.
        AIRaiseEventInRadius(c.kind, {100.0f, 0.0f, 0.0f}, 150.0f, source->body, source);
        EXPECT_EQ(source->eventFlags[c.kind], 0) << c.kind << ": the source's own body";
        EXPECT_EQ(enemy->eventFlags[c.kind], 1) << c.kind;
        EXPECT_EQ(friendly->eventFlags[c.kind], c.friendHears ? 1 : 0) << c.kind;
        EXPECT_EQ(gone->eventFlags[c.kind], 0) << c.kind;
        EXPECT_EQ(far->eventFlags[c.kind], 0) << c.kind << ": beyond 1500 units";
    }
    // Each broadcast stores its centre per event kind in the soldiers that hear it.
    EXPECT_EQ(enemy->eventPositions[AI_EVENT_SHOT].x, 100.0f);
    EXPECT_EQ(g_aiEvents.last.kind, AI_EVENT_EXPLOSION) << "the world's record stays";

    AIRaiseEventInRadiusForTeam(AI_EVENT_DEATH, {100.0f, 0.0f, 0.0f}, 15.0f, nullptr, source, true);
    // A grenade notice raised from the enemy's body flags the nearby friend, but not the thrower
    // itself or a soldier out of play.
    AINotifyGrenade({100.0f, 0.0f, 0.0f}, 20.0f, enemy->body);
    EXPECT_EQ(friendly->grenadeNearby, 1);
    EXPECT_EQ(enemy->grenadeNearby, 0) << "the thrower";
    EXPECT_EQ(gone->grenadeNearby, 0);
}

TEST_F(AIPerception, SightPercentIsNoneBehindAndBeyondAFifthOfTheSightRange)
{
    AIInterface* soldier = Soldier("alpha", 0.0f);
    // The frustum is updated first, so that sightRange and viewWorld hold current values when they
    // are read.
    soldier->entity->UpdateFrustum(true);
    const float range = soldier->entity->sightRange;
    ASSERT_GT(range, 0.0f);
    const auto& view = soldier->entity->viewWorld;
    // The view's forward direction is taken from the third row's x and z and normalised on the
    // ground plane, so the test points are placed straight ahead.
    const float length = std::sqrt(view._31 * view._31 + view._33 * view._33);
    const float fx = view._31 / length, fz = view._33 / length;
    struct Case {
        float along;  // along the view, in fractions of the sight range
        bool seen;
    };
    // Points at 5% and 15% of the sight range ahead are seen, while 21% ahead and 5% behind are
    // not.
    for (const Case c : {Case{0.05f, true}, Case{0.15f, true}, Case{0.21f, false}, Case{-0.05f, false}}) {
        const float d = c.along * range;
        const float percent = soldier->SightPercentAt({fx * d, 17.0f, fz * d});
        EXPECT_EQ(percent > 0.0f, c.seen) << c.along;
        EXPECT_LE(percent, 100.0f) << c.along;
    }
}

TEST_F(AIPerception, WithoutAPlayerNobodySeesOne)
{
    AIInterface* soldier = Soldier("alpha", 0.0f);
    g_frameView.player = nullptr;
    // Preset to 1 so the test shows that CanSeePlayer writes 0 when there is no player.
    g_scriptResult.asBool = 1;
    soldier->CanSeePlayer(nullptr);
    EXPECT_EQ(g_scriptResult.asBool, 0);
    g_scriptResult.asFloat = 5.0f;
    soldier->GetPlayerDist(nullptr);
    EXPECT_EQ(g_scriptResult.asFloat, 0.0f) << "as without a target";

    // A player 300 world units away reads as 30 in script units.
    AIInterface* player = Soldier("player", 300.0f, 0);
    g_frameView.player = player->body;
    soldier->GetPlayerDist(nullptr);
    EXPECT_FLOAT_EQ(g_scriptResult.asFloat, 30.0f) << "script units: a tenth of the world's";
}

}  // namespace
