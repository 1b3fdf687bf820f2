// A duel on flat ground: one sample soldier shoots another in the head; the target dies with a
// death animation of its pose and becomes a corpse when the animation has run out, its nodes' mesh
// tables grown to the death meshes. A round fired in the AI step's launch window and stopped in its
// first step is retired once and goes no farther that frame.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/actor.h"
#include "actors/actor_class.h"
#include "actors/actor_motion.h"
#include "actors/actor_state.h"
#include "ai/soldier/ai_events.h"
#include "ai/soldier/ai_interface.h"
#include "core/frame_view.h"
#include "game/game_state.h"
#include "platform/test_clock.h"
#include "support/land_octree.h"
#include "tests/actors/weapons/weapon_test_support.h"
#include "platform/d3dx8_math.h"
#include "world/nodes/graph_node.h"

namespace {

class Duel : public weapon_test::WeaponFixture {};

Actor* SampleSoldier(const Vector3& at)
{
    AIInterface* ai = new AIInterface();
    Actor* soldier = ai->body;
    ApplyDefFile("object\\actors\\soldier.def", soldier);
    soldier->SetPosition(at);
    DynObjectAdd(soldier);
    return soldier;
}

// The duel's two soldiers taken out of the world and freed, their AI with them.
void RemoveSoldiers(Actor* shooter, Actor* target)
{
    for (Actor* soldier : {shooter, target}) {
        DynObjectRemove(soldier);
        soldier->DetachAI();
        delete soldier;
    }
}

// The shooter's rifle fired from his eye at the point.
bool FireFrom(Actor* shooter, const Vector3& aimAt)
{
    const Vector3 eye = shooter->EyeOrigin();
    Vector3 d = {aimAt.x - eye.x, aimAt.y - eye.y, aimAt.z - eye.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d = {d.x / length, d.y / length, d.z / length};
    Weapon* rifle = shooter->weapons[0];
    rifle->fpmFirst = 0.0f;
    WeaponFireRequest shot;
    shot.muzzle = eye;
    shot.aim = d;
    shot.newPull = true;
    return rifle->Fire(shot);
}

// The rounds in flight moved on 5 ms at a time, 100 ms at most, until the target is dead.
void FlyRoundsUntilDead(const Actor* target)
{
    for (int frame = 0; frame < 20 && !target->isDead; ++frame) {
        PlatformTestClockAdvance(5);
        DynamicObject** objects = nullptr;
        s32_t count = 0;
        DynObjectsGet(&objects, &count);
        for (s32_t i = count - 1; i >= 0; --i)
            if (objects[i]->typeId == OBJECT_TYPE_PROJECTILE)
                objects[i]->Update();
    }
}

TEST_F(Duel, AShotInTheHeadKillsAndLeavesACorpse)
{
    PlatformTestClockStart(500000);
    std::string error;
    ASSERT_TRUE(land_test::LoadLand(land_test::FlatPlan(), "land.lff", error)) << error;

    Actor* shooter = SampleSoldier({0.0f, 0.0f, 0.0f});
    Actor* target = SampleSoldier({100.0f, 0.0f, 0.0f});
    ASSERT_NE(target->classInfo, nullptr);
    GraphNode* head = target->FindChild("head");
    ASSERT_NE(head, nullptr);
    D3DXMATRIX world;
    head->UpdateTransform(&world);
    float local[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    head->GetFrameBounds(local);
    const D3DXVECTOR3 centre((local[0] + local[3]) * 0.5f, (local[1] + local[4]) * 0.5f, (local[2] + local[5]) * 0.5f);
    D3DXVECTOR3 placed;
    D3DXVec3TransformCoord(&placed, &centre, &world);
    const Vector3 aimAt = {placed.x, placed.y, placed.z};
    ASSERT_TRUE(FireFrom(shooter, aimAt));
    FlyRoundsUntilDead(target);
    ASSERT_TRUE(target->isDead);
    EXPECT_FALSE(shooter->isDead);
    // A head hit: 101 from full health, and the head-hit deaths.
    EXPECT_FLOAT_EQ(target->GetHealth(), -1.0f);
    EXPECT_EQ(target->deathSet, 0);
    ASSERT_GE(target->deathVariant, 0);
    const DeathAnim& chosen = target->classInfo->deathGroups[0].anims[static_cast<size_t>(target->deathVariant)];
    EXPECT_EQ(chosen.pose, 0);

    g_frameView.frameTime = 0.05f;
    for (int frame = 0; frame < 2000 && !target->isCorpse; ++frame) {
        PlatformTestClockAdvance(50);
        ActorAnimationStep(target);
    }
    EXPECT_TRUE(target->isCorpse);
    EXPECT_FALSE(target->isCollidable);
    // The sample death legs have a mesh more than the standing legs: the node's per-mesh tables,
    // read up to the shown mesh's count by the drawing, traces and collisions, grew with the switch.
    for (const char* part : {"legs", "torso", "head"}) {
        SCOPED_TRACE(part);
        const GraphNode* node = target->FindChild(part);
        ASSERT_NE(node, nullptr);
        EXPECT_GE(node->meshTableCount, node->FrameZeroMeshCount());
        EXPECT_GE(node->meshSettingsCount, node->FrameZeroMeshCount());
    }
    EXPECT_GT(target->FindChild("legs")->FrameZeroMeshCount(), shooter->FindChild("legs")->FrameZeroMeshCount());

    RemoveSoldiers(shooter, target);
    land_test::UnloadLand();
    PlatformTestClockStop();
}

// A round at a soldier's belly, 10.5 units over his feet (his torso stands 9 to 15 up, the rifle in
// his hands about 12), strikes his drawn torso and kills him whichever way he is turned: his front,
// his back or either side to the shooter.
TEST_F(Duel, ARoundAtTheBellyStrikesHimFromTheFrontTheBackAndEitherSide)
{
    std::string error;
    ASSERT_TRUE(land_test::LoadLand(land_test::FlatPlan(), "land.lff", error)) << error;
    struct Case {
        const char* side;
        float heading;  // the target's; he looks along (-sin h, -cos h), the shooter lies along -x
    };
    const Case cases[] = {
        {"front", -1.5707964f}, {"back", 1.5707964f}, {"right side", 0.0f}, {"left side", 3.1415927f}};
    DWORD tick = 500000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        PlatformTestClockStart(tick += 100000);
        Actor* shooter = SampleSoldier({0.0f, 0.0f, 0.0f});
        Actor* target = SampleSoldier({100.0f, 0.0f, 0.0f});
        target->SetHeading(c.heading);
        ActorAnimationStep(target);
        ASSERT_TRUE(FireFrom(shooter, {100.0f, 10.5f, 0.0f}));
        FlyRoundsUntilDead(target);
        EXPECT_TRUE(target->isDead) << "the round passed him by";
        EXPECT_EQ(target->deathSet, 1) << "not a body hit";
        RemoveSoldiers(shooter, target);
        PlatformTestClockStop();
    }
    land_test::UnloadLand();
}

// The round's first step, flown as the launch window closes, meets the soldier in front; the
// registry's update later in that frame must not step it again: a round whose arc its stop left
// unchanged (an impact explosive, which bursts and is retired) would fly on from the hit point and
// strike and burst again, and a bullet, whose arc the stop begins again at the hit point, would fly
// on from there for the time the frame took between the AI step and the objects' update.
TEST_F(Duel, ARoundStoppedInItsFirstStepGoesNoFartherThatFrame)
{
    std::string error;
    ASSERT_TRUE(land_test::LoadLand(land_test::FlatPlan(), "land.lff", error)) << error;
    struct Case {
        const char* round;
        s32_t bulletType;
    };
    DWORD tick = 500000;
    for (const Case& c : {Case{"a bullet", BULLET_TYPE_HIT}, Case{"an impact explosive", BULLET_TYPE_EXPLOSIVE}}) {
        SCOPED_TRACE(c.round);
        PlatformTestClockStart(tick += 100000);
        Actor* shooter = SampleSoldier({0.0f, 0.0f, 0.0f});
        Actor* target = SampleSoldier({100.0f, 0.0f, 0.0f});
        Projectile* bullet = shooter->weapons[0]->bulletTemplate;
        bullet->bulletType = c.bulletType;
        bullet->radius = 20.0f;
        const float health = target->GetHealth();
        ProjectileLaunchWindowOpen();
        ASSERT_TRUE(FireFrom(shooter, {100.0f, 10.5f, 0.0f}));
        ProjectileLaunchWindowFly(100);
        EXPECT_LT(target->GetHealth(), health) << "the first step missed the soldier";
        ASSERT_EQ(ProjectileTableCount(), 1u) << "the round was not retired by its first step";
        Projectile* round = g_actors.retiredProjectiles[0];
        const Vector3 stopped = round->GetPosition();
        // Every impact and burst raises an AI event: none may follow the stop.
        const u32_t events = g_aiEvents.raised;
        // The objects' update comes later in the frame: the clock has moved on meanwhile.
        PlatformTestClockAdvance(5);
        round->Update();
        EXPECT_EQ(g_aiEvents.raised, events) << "the stopped round was stepped again and struck again";
        EXPECT_EQ(ProjectileTableCount(), 1u);
        EXPECT_FLOAT_EQ(round->GetPosition().x, stopped.x) << "the stopped round was stepped again";
        ProjectileTableDestroyAll();
        RemoveSoldiers(shooter, target);
        PlatformTestClockStop();
    }
    land_test::UnloadLand();
}

}  // namespace
