// Weapon definitions: the sample rifle and grenade read key by key from their definition files with
// the first-person view of "weapon.scr" and the bullets of "bullet.scr"; the keys' edge cases; and
// the damaged first-person and bullet blocks that are skipped with a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "actors/anim_entry.h"
#include "core/frame_view.h"
#include "core/sound/sound_sets.h"
#include "core/sound/sound_source.h"
#include "tests/actors/weapons/weapon_test_support.h"
#include "platform/d3dx8_math.h"
#include "render/camera.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"

namespace {

using weapon_test::ApplyLine;
using weapon_test::LogCount;

// Adds nothing of its own: every test here runs on WeaponFixture's setup and teardown, and
// LoadSample and m_results are used as that fixture provides them.
class WeaponDefinition : public weapon_test::WeaponFixture {};

TEST_F(WeaponDefinition, SampleRifleSetsEveryFieldItsKeysName)
{
    // Marks the log's length so that each LogCount below counts only lines written while the rifle
    // is read.
    const size_t log = actor_test::LogSize();
    Weapon* rifle = LoadSample("rifle");
    // Only the "weapon" line, which names the weapon for its carriers, is not a weapon key.
    ASSERT_FALSE(m_results.empty());
    EXPECT_FALSE(m_results[0]);
    // The message gives i + 1 so a failure names the definition line counting from one, as an
    // editor shows it.
    for (size_t i = 1; i < m_results.size(); ++i)
        EXPECT_TRUE(m_results[i]) << "line " << i + 1;
    // Exactly one unknown-key warning in all, and it is the one for "weapon": every other key in
    // the rifle's file was recognized.
    EXPECT_EQ(LogCount(log, "WARNING: Unknow Weapon param "), 1);
    EXPECT_EQ(LogCount(log, "WARNING: Unknow Weapon param weapon\n"), 1);

    EXPECT_EQ(rifle->slotType, WEAPON_SLOT_PRIMARY);
    // The world model with its grip and muzzle dummies, and the barrel's level rules.
    GraphNode* gun = rifle->FindChild("gun");
    ASSERT_NE(gun, nullptr);
    const AnimMesh* model = gun->GetAnimMesh();
    ASSERT_NE(model, nullptr);
    // Dummy gives the mesh's index in frame 0 of the model, negative when the name is absent,
    // which the two asserts after it rule out.
    const s32_t muzzle = actor_test::Dummy(model, "x1");
    const s32_t grip = actor_test::Dummy(model, "x2");
    ASSERT_GE(muzzle, 0);
    ASSERT_GE(grip, 0);
    // Shots leave from "x1", the hand holds "x2": the muzzle is the far end of the barrel, the grip
    // lies under and behind the body.
    ASSERT_NE(model->frames[0].meshes[muzzle].dummyFrame, nullptr);
    ASSERT_NE(model->frames[0].meshes[grip].dummyFrame, nullptr);
    const Vector3 muzzleAt = model->frames[0].meshes[muzzle].dummyFrame->origin;
    const Vector3 gripAt = model->frames[0].meshes[grip].dummyFrame->origin;
    // The margin of 6 units keeps a model whose grip and muzzle nearly coincide from passing: the
    // barrel must run along +z from the hand.
    EXPECT_GT(muzzleAt.z, gripAt.z + 6.0f);
    EXPECT_GT(muzzleAt.y, gripAt.y);
    const s32_t barrel = actor_test::Dummy(model, "barrel");
    ASSERT_GE(barrel, 0);
    // The settings array is indexed like the model's mesh list, so the dummy's index picks the
    // barrel's level rules.
    const MeshSettings& barrelLod = gun->GetMeshSettings()[barrel];
    // Levels 0 and 1 hide the barrel and level 2 shows it.
    EXPECT_EQ(barrelLod.lodHidden[0], 1);
    EXPECT_EQ(barrelLod.lodHidden[1], 1);
    EXPECT_EQ(barrelLod.lodHidden[2], 0);
    // A weapon's 8 is no render code of its own.
    EXPECT_EQ(barrelLod.lodMode[0], 0x12u);
    EXPECT_EQ(barrelLod.lodMode[1], 3u);
    EXPECT_EQ(barrelLod.lodMode[2], 2u);

    EXPECT_STREQ(rifle->legsName.Text(), "rifle");
    EXPECT_STREQ(rifle->torsoName.Text(), "rifle");
    // 0x11 is the two mode bits taken together; the SEMI AUTO case further down reads SEMI as 0x10
    // and AUTO as 0x1.
    EXPECT_EQ(rifle->fireModeMask, 0x11u);
    EXPECT_EQ(rifle->fireModeCount, 2u);
    EXPECT_EQ(rifle->fireModes[0], kFireModeSingle);
    EXPECT_EQ(rifle->fireModes[1], kFireModeAuto);
    // The current mode starts at the first mode listed.
    EXPECT_EQ(rifle->fireMode, kFireModeSingle);
    EXPECT_EQ(rifle->fpmFirst, 600.0f);
    // Two different rates show that the two-value form of "fpm" was read; a single value would set
    // both to 600, as a case further down shows.
    EXPECT_EQ(rifle->fpmSecond, 900.0f);
    EXPECT_FLOAT_EQ(rifle->delay, 0.1f);
    EXPECT_EQ(rifle->zoom, 30.0f);
    EXPECT_EQ(rifle->burstCount, 3);
    EXPECT_EQ(rifle->magazineCap, 30);
    EXPECT_EQ(rifle->magazineCapFull, 30);
    // The gun is already loaded with a full magazine once the definition is read, besides the
    // three spare ones.
    EXPECT_EQ(rifle->roundsInGun, 30);
    EXPECT_EQ(rifle->magazineCountFull, 3);
    EXPECT_EQ(rifle->spareMagazines, 3);
    EXPECT_EQ(rifle->fireWait, 0);  // it offers AUTO, which a trigger lock would refuse
    EXPECT_EQ(rifle->traceCount, 3);
    EXPECT_EQ(rifle->crosshairScreen, GuiFindScreen("CROSS"));
    EXPECT_EQ(rifle->statScreen, GuiFindScreen("RIFLE"));
    EXPECT_EQ(rifle->zoomScreen, GuiFindScreen("SCOPE"));
    // The equalities above would also hold if the lookup and the field were both null, so this
    // checks that the crosshair screen was really found.
    EXPECT_NE(rifle->crosshairScreen, nullptr);
    EXPECT_FLOAT_EQ(rifle->scatter[0][0], 0.1f);
    EXPECT_FLOAT_EQ(rifle->scatter[1][1], 0.5f);
    EXPECT_FLOAT_EQ(rifle->scatter[3][2], 1.2f);
    EXPECT_FALSE(rifle->silent);
    EXPECT_FALSE(rifle->fixed);
    EXPECT_FALSE(rifle->button2Off);  // the right button zooms through its scope
    EXPECT_STREQ(rifle->pinInactive.Text(), "pin");
    // The definition's near range is stored times ten: the "ainear 5" case further down gives 50.
    EXPECT_EQ(rifle->aiNear, 50.0f);
    EXPECT_EQ(rifle->aiFar, 400.0f);
    EXPECT_EQ(rifle->aiPower, 30.0f);
    // One weight for each of the six entries, each checked for equality.
    const float goodFor[6] = {1.0f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rifle->aiGoodFor[i], goodFor[i]);
    EXPECT_EQ(rifle->aiType, 1);
    EXPECT_EQ(rifle->aiRepTime, 800);
    EXPECT_EQ(rifle->aiNKills, 3);
    ASSERT_NE(rifle->sound, nullptr);
    ASSERT_NE(rifle->sound->soundTable, nullptr);
    EXPECT_STREQ(rifle->sound->soundTable->name.Text(), "rifle");

    // The bullet block.
    const Projectile* bullet = rifle->bulletTemplate;
    ASSERT_NE(bullet, nullptr);
    EXPECT_STREQ(bullet->name.Text(), "rifle_bullet");
    // A bullet of the hit type with a fuse of 0 is not a timed explosive, unlike the grenade's
    // charge with its fuse of 4000.
    EXPECT_EQ(bullet->bulletType, BULLET_TYPE_HIT);
    EXPECT_NE(bullet->model, nullptr);
    EXPECT_STREQ(bullet->modelFolder.Text(), "component\\ammo\\");
    EXPECT_STREQ(bullet->textureName.Text(), "tracer");
    EXPECT_FLOAT_EQ(bullet->weight, 0.01f);
    EXPECT_EQ(bullet->resistance, 2.0f);
    EXPECT_EQ(bullet->damage, 40.0f);
    EXPECT_EQ(bullet->muzzleVelocity, 800.0f);
    EXPECT_EQ(bullet->lifeTime, 3000u);
    EXPECT_EQ(bullet->fuseTime, 0u);
    EXPECT_FALSE(bullet->IsTimedExplosive());
    EXPECT_FLOAT_EQ(bullet->deviation[0], 0.1f);
    EXPECT_FLOAT_EQ(bullet->deviation[1], 0.2f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bullet->screenShake[i], static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(bullet->decalSize[0], 0.5f);
    EXPECT_FLOAT_EQ(bullet->decalSize[1], 1.0f);
    EXPECT_FLOAT_EQ(bullet->decalRadius, 0.2f);
    EXPECT_EQ(bullet->initialDensity, 1.5f);
    EXPECT_EQ(bullet->finalDensity, 0.5f);
    EXPECT_EQ(bullet->range, 300.0f);
    EXPECT_EQ(bullet->drawDelay, 50u);
    EXPECT_EQ(bullet->pieces, 1u);
    ASSERT_NE(bullet->hitSounds, nullptr);
    EXPECT_EQ(bullet->hitSounds->extraParam, 100);
    ASSERT_NE(bullet->flySounds, nullptr);
    EXPECT_EQ(bullet->flySounds->extraParam, 50);
    // Only hit and fly sound sets are given, so the explosion set stays null.
    EXPECT_EQ(bullet->explosionSounds, nullptr);
    EXPECT_STREQ(bullet->trailParticle.Text(), "trail");

    // The first-person view.
    EXPECT_STREQ(rifle->fpAnimName.Text(), "rifle");
    ASSERT_NE(rifle->fpAnims, nullptr);
    const AnimEntry& aim = rifle->fpAnims[0];
    // The aim slot has two alternative animations; the next check makes sure they are not the same
    // one loaded twice.
    EXPECT_EQ(aim.animationCount, 2);
    EXPECT_NE(aim.animations[0], nullptr);
    EXPECT_NE(aim.animations[1], aim.animations[0]);
    EXPECT_EQ(aim.slotSpeed[0], 25.0f);
    EXPECT_EQ(aim.slotSpeed[1], 20.0f);
    EXPECT_EQ(aim.reverse, 0);
    const AnimEntry& shot = rifle->fpAnims[1];
    // The second trigger frame stores "last" as 0xFFFF.
    EXPECT_EQ(shot.triggerFrames[0], 1);
    EXPECT_EQ(shot.triggerFrames[1], 0xFFFF);
    EXPECT_EQ(rifle->fpAnims[2].reverse, 1);
    // The empty forms the rifle shows (aim, reload, shot end, taking out, putting away); it has no
    // sub-weapons, so none for a switch to one.
    for (u32_t slot = 6; slot <= 10; ++slot)
        EXPECT_EQ(rifle->fpAnims[slot].animationCount, 1) << slot;
    // Slots 11 and 12 belong to sub-weapons, which the rifle lacks.
    EXPECT_EQ(rifle->fpAnims[11].animationCount, 0);
    EXPECT_EQ(rifle->fpAnims[12].animationCount, 0);
    EXPECT_EQ(rifle->fpAnims[10].reverse, 1);
    EXPECT_TRUE(rifle->fpNoLod[3]);
    EXPECT_FALSE(rifle->fpNoLod[0]);
    EXPECT_STREQ(rifle->fpAnimList.Text(), "component\\weapon\\");
    // Two meshes in each of the animations 0 to 10 and 13, none in the sub-weapon ones.
    const u32_t starts[MAX_WEAPON_FP_ANIMS] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 22, 22};
    u32_t out[MAX_WEAPON_FP_ANIMS] = {};
    // For texture set 1 the call fills each slot's first mesh index and returns that set's
    // textures; set 4 was never filled and gives null.
    EXPECT_EQ(rifle->GetFirstPersonAnims(out, 1), rifle->fpTextures[1]);
    for (u32_t a = 0; a < MAX_WEAPON_FP_ANIMS; ++a)
        EXPECT_EQ(out[a], starts[a]) << a;
    EXPECT_EQ(rifle->fpTextureCount, 24u);
    EXPECT_EQ(rifle->GetFirstPersonAnims(out, 4), nullptr);
    // The mesh levels follow the last file loaded (the holster's shot animation): barrel, stock.
    ASSERT_EQ(rifle->fpMeshLodCount, 2u);
    EXPECT_TRUE(rifle->fpMeshLod[0].levelFlags[0]);
    EXPECT_TRUE(rifle->fpMeshLod[0].levelFlags[1]);
    EXPECT_FALSE(rifle->fpMeshLod[0].levelFlags[2]);
    // The first view mesh carries the same three render codes as the world model's barrel.
    EXPECT_EQ(rifle->fpMeshLod[0].renderCodes[0], 0x12u);
    EXPECT_EQ(rifle->fpMeshLod[0].renderCodes[1], 3u);
    EXPECT_EQ(rifle->fpMeshLod[0].renderCodes[2], 2u);
    EXPECT_TRUE(rifle->fpMeshLod[1].levelFlags[0]);
    EXPECT_FALSE(rifle->fpMeshLod[1].levelFlags[1]);
    EXPECT_EQ(rifle->fpMeshLod[1].renderCodes[0], 2u);
    EXPECT_EQ(rifle->fpScale.z, 1.5f);
    EXPECT_EQ(rifle->fpPosition.y, -1.0f);
    // A view fov of 90 degrees is kept in radians, pi / 2.
    EXPECT_FLOAT_EQ(rifle->fpFov, 1.5707963f);
    EXPECT_FLOAT_EQ(rifle->stanceSway[0].walkX[1], 0.2f);
    EXPECT_FLOAT_EQ(rifle->stanceSway[0].walkY[0], 0.3f);
    EXPECT_EQ(rifle->stanceSway[0].yaw[2], 3.0f);
    EXPECT_FLOAT_EQ(rifle->stanceSway[3].rotX[1], 0.6f);
    EXPECT_EQ(rifle->stanceSway[1].walkX[0], 0.0f);
    EXPECT_STREQ(rifle->fpParticleNames[1].Text(), "muzzle_flash");
    // At the barrel's end in the weapon's model frame.
    EXPECT_FLOAT_EQ(rifle->fpParticleOffsets[1].x, -3.6f);
    EXPECT_FLOAT_EQ(rifle->fpParticleOffsets[1].y, -1.85f);
    EXPECT_FLOAT_EQ(rifle->fpParticleOffsets[1].z, 0.9f);
    // LoadSample hands over the weapon, which the test deletes.
    delete rifle;
}

// Where the sample rifle's first-person meshes land on the screen. The weapon view puts its camera at
// the view's "pos" looking down -z (yaw pi), with the main view's field of view times "fov" / (pi / 2),
// and draws each mesh through RotationY(-pi / 2) x Scaling("scale"). Every corner of every mesh, in
// every frame of every animation, lies in front of the near plane and in the lower right quarter of a
// 4:3 view, and some of the rifle is on screen: the rifle neither covers the middle of the view nor
// vanishes.
TEST_F(WeaponDefinition, SampleRifleShowsInTheLowerRightOfTheFirstPersonView)
{
    // The unique_ptr frees the rifle even when an ASSERT returns from the test early.
    std::unique_ptr<Weapon> rifle(LoadSample("rifle"));
    ASSERT_NE(rifle->fpAnims, nullptr);
    const float aspect = 4.0f / 3.0f;
    // Worked: with fpFov equal to pi / 2 the factor fpFov x 2 / pi is 1, so the weapon view uses
    // the main view's field of view unchanged.
    const float fov = rifle->fpFov * kNormalFieldOfView * (2.0f / 3.14159265f);
    D3DXMATRIX turn, stretch, view, projection;
    // The turn comes first because D3DX multiplies row vectors from the left.
    D3DXMatrixRotationY(&turn, -3.14159265f * 0.5f);
    D3DXMatrixScaling(&stretch, rifle->fpScale.x, rifle->fpScale.y, rifle->fpScale.z);
    const D3DXVECTOR3 eye(rifle->fpPosition.x, rifle->fpPosition.y, rifle->fpPosition.z);
    // The eye looks one unit down -z from its own position, with +y as up.
    const D3DXVECTOR3 ahead(eye.x, eye.y, eye.z - 1.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &ahead, &up);
    // The near plane is the camera default, the same one each corner's w is compared with below.
    D3DXMatrixPerspectiveFovLH(&projection, fov / aspect, aspect, kCameraDefaultNearPlane, 1000.0f);
    // With row vectors a model corner passes through turn, scale, view and projection in that
    // order.
    const D3DXMATRIX toScreen = turn * stretch * view * projection;

    int corners = 0, onScreen = 0;
    for (u32_t slot = 0; slot < MAX_WEAPON_FP_ANIMS; ++slot) {
        const AnimEntry& entry = rifle->fpAnims[slot];
        // Bounded by both the entry's count and the alias array's size, so a larger count cannot
        // read past the array.
        for (u32_t v = 0; v < entry.animationCount && v < MAX_ANIM_ALIASES; ++v) {
            const AnimMesh* animation = entry.animations[v];
            ASSERT_NE(animation, nullptr) << slot;
            for (u32_t f = 0; f < animation->frames_c; ++f)
                for (u32_t m = 0; m < animation->frames[f].meshes_c; ++m) {
                    const AnimVertexData* block = animation->frames[f].meshes[m].vertices;
                    // Meshes with no vertices or no faces, such as dummies, draw nothing and are
                    // left out.
                    if (!block || animation->frames[f].meshes[m].faceCount == 0)
                        continue;
                    for (u32_t i = 0; i < block->count; ++i) {
                        const Vector3 p = block->Position(i);
                        const D3DXVECTOR3 corner(p.x, p.y, p.z);
                        D3DXVECTOR4 clip;
                        D3DXVec3Transform(&clip, &corner, &toScreen);
                        // A corner at or behind the near plane would flip or blow up in the divide
                        // below; the ASSERT stops the test before the divide.
                        ASSERT_GT(clip.w, kCameraDefaultNearPlane) << slot << " " << f << " " << m;
                        // After the divide, x > 0 means the right half and y < 0 the lower half of
                        // the view.
                        const float x = clip.x / clip.w, y = clip.y / clip.w;
                        EXPECT_GT(x, 0.0f) << "slot " << slot << " frame " << f << " mesh " << m;
                        EXPECT_LT(y, 0.0f) << "slot " << slot << " frame " << f << " mesh " << m;
                        ++corners;
                        // A corner counts as on screen when it is also inside the right edge (x <
                        // 1) and the bottom edge (y > -1).
                        onScreen += x < 1.0f && y > -1.0f;
                    }
                }
        }
    }
    // Makes sure the loops found some mesh at all; with none, the per-corner checks would pass
    // without testing anything.
    EXPECT_GT(corners, 0);
    EXPECT_GT(onScreen, 0);
}

// A weapon that sets off the charges it names when it fires ("activate_bullet") is a detonator of
// another weapon's charges: naming its own, a grenade would burst the charge just thrown in the
// thrower's hand. (The sample's "vss" and "rgd5" are the carried weapons' templates.)
TEST_F(WeaponDefinition, NoSampleWeaponSetsOffItsOwnCharge)
{
    for (const char* name : {"rifle", "carried_rifle", "grenade", "carried_grenade"}) {
        SCOPED_TRACE(name);
        Weapon* weapon = LoadSample(name);
        ASSERT_NE(weapon->bulletTemplate, nullptr);
        // The weapon's detonation name is compared as text with its own bullet template's name.
        EXPECT_STRNE(weapon->activateBullet.Text(), weapon->bulletTemplate->name.Text())
            << "the sample " << name << " sets off its own charge \"" << weapon->activateBullet.Text()
            << "\" when it fires: the one just thrown bursts at once";
        delete weapon;
    }
}

TEST_F(WeaponDefinition, SampleGrenadeIsATimedExplosive)
{
    Weapon* grenade = LoadSample("grenade");
    EXPECT_EQ(grenade->slotType, WEAPON_SLOT_GRENADE);
    EXPECT_NE(grenade->FindChild("body"), nullptr);
    EXPECT_STREQ(grenade->torsoName.Text(), "grenade");
    EXPECT_EQ(grenade->fireModeCount, 1u);
    const Projectile* charge = grenade->bulletTemplate;
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(charge->bulletType, BULLET_TYPE_EXPLOSIVE);
    // The charge bursts after 4000 while it lives 10000, so it goes off by its fuse.
    EXPECT_EQ(charge->fuseTime, 4000u);
    EXPECT_EQ(charge->lifeTime, 10000u);
    EXPECT_TRUE(charge->IsTimedExplosive());
    EXPECT_EQ(charge->radius, 15.0f);
    EXPECT_EQ(charge->damage, 300.0f);
    ASSERT_NE(charge->explosionSounds, nullptr);
    EXPECT_EQ(charge->explosionSounds->extraParam, 10);
    EXPECT_STREQ(charge->explosionParticle.Text(), "explosion");
    EXPECT_STREQ(charge->airBurstParticle.Text(), "airburst");
    // FillMagazines builds the ring the two calls after it read; before it the ring is not filled.
    grenade->FillMagazines();
    EXPECT_EQ(grenade->RingSize(), 3u);
    EXPECT_EQ(grenade->GetMagazineRounds(2), 1);
    delete grenade;
}

// One key line on a fresh weapon: its result and what it leaves.
TEST_F(WeaponDefinition, KeyEdgeCases)
{
    // The lambdas capture this by reference, and the loop resets it before each case's lines, so
    // their log counts cover only that case.
    size_t logStart = 0;  // where the log stood before the case's lines
    // The lines and results vectors run in step, one expected result for each line; check looks at
    // what the weapon holds after the last line.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<bool> results;
        std::function<void(const Weapon&)> check;
    };
    const Case cases[] = {
        {"type in capitals, value in small letters",
         {"TYPE primary"},
         {true},
         [](const Weapon& w) { EXPECT_EQ(w.slotType, WEAPON_SLOT_PRIMARY); }},
        {"an unknown type word keeps the type",
         {"type grenade", "type rifle"},
         {true, true},
         [](const Weapon& w) { EXPECT_EQ(w.slotType, WEAPON_SLOT_GRENADE); }},
        {"modes SEMI then AUTO",
         {"mode SEMI AUTO"},
         {true},
         [](const Weapon& w) {
             // The first mode named becomes the current one.
             EXPECT_EQ(w.fireModeMask, 0x11u);
             EXPECT_EQ(w.fireModes[0], 0x10u);
             EXPECT_EQ(w.fireModes[1], 0x1u);
             EXPECT_EQ(w.fireModeCount, 2u);
             EXPECT_EQ(w.fireMode, 0x10u);
         }},
        {"four mode values",
         {"mode SEMI AUTO BURST AUTO"},
         {false},
         [](const Weapon& w) {
             // Four mode values are refused as a whole: neither the count nor the mask is touched.
             EXPECT_EQ(w.fireModeCount, 0u);
             EXPECT_EQ(w.fireModeMask, 0u);
         }},
        {"mode lines add up but never pass three",
         {"mode SEMI AUTO", "mode BURST AUTO"},
         {true, true},
         [](const Weapon& w) {
             // The second line adds BURST without adding AUTO a second time, so 2 + 1 = 3 modes
             // and the mask gains 0x100; the current mode follows the burst just added.
             EXPECT_EQ(w.fireModeCount, 3u);
             EXPECT_EQ(w.fireModes[2], kFireModeBurst);
             EXPECT_EQ(w.fireModeMask, 0x111u);
             EXPECT_EQ(w.fireMode, kFireModeBurst);
         }},
        {"an unknown mode word is skipped",
         {"mode FAST SEMI"},
         {true},
         [](const Weapon& w) {
             EXPECT_EQ(w.fireModeCount, 1u);
             EXPECT_EQ(w.fireMode, 0u);
         }},
        {"fpm 600",
         {"fpm 600"},
         {true},
         [](const Weapon& w) {
             // A single value sets both rates.
             EXPECT_EQ(w.fpmFirst, 600.0f);
             EXPECT_EQ(w.fpmSecond, 600.0f);
         }},
        {"fpm 600 900",
         {"fpm 600 900"},
         {true},
         [](const Weapon& w) {
             EXPECT_EQ(w.fpmFirst, 600.0f);
             EXPECT_EQ(w.fpmSecond, 900.0f);
         }},
        {"fpm without a value", {"fpm"}, {false}, [](const Weapon& w) { EXPECT_EQ(w.fpmFirst, 0.0f); }},
        {"magazinecount 3 with magazinecap 30",
         {"magazinecount 3", "magazinecap 30"},
         {true, true},
         [](const Weapon& w) {
             // Magazine count given before the capacity still yields a loaded gun of 30 and 3
             // spares, so the order of the two keys does not matter.
             EXPECT_EQ(w.roundsInGun, 30);
             EXPECT_EQ(w.spareMagazines, 3);
             // The weapon behind the const reference is the loop's own non-const local, which
             // FillMagazines changes.
             Weapon& filled = const_cast<Weapon&>(w);
             filled.FillMagazines();
             // Worked: one magazine in the gun plus 3 spares make a ring of 4, each holding 30.
             ASSERT_EQ(filled.RingSize(), 4u);
             for (u32_t i = 0; i < 4; ++i)
                 EXPECT_EQ(filled.GetMagazineRounds(i), 30);
         }},
        {"ainear 5", {"ainear 5"}, {true}, [](const Weapon& w) { EXPECT_EQ(w.aiNear, 50.0f); }},
        {"trace_count 3", {"trace_count 3"}, {true}, [](const Weapon& w) { EXPECT_EQ(w.traceCount, 3); }},
        {"firewait 250", {"firewait 250"}, {true}, [](const Weapon& w) { EXPECT_EQ(w.fireWait, 250); }},
        // No sample weapon names the charges it sets off; a detonator's definition does.
        {"activate_bullet names the charge the weapon sets off",
         {"activate_bullet grenade_charge"},
         {true},
         [](const Weapon& w) {
             // The name is stored as written and is compared as text.
             EXPECT_STREQ(w.activateBullet.Text(), "grenade_charge")
                 << "the weapon sets off the charges named \"" << w.activateBullet.Text()
                 << "\", wanted \"grenade_charge\"";
         }},
        {"a truth word other than true or false",
         {"silent yes", "silent TRUE"},
         {false, true},
         [](const Weapon& w) { EXPECT_TRUE(w.silent); }},
        {"common_stats reads 1 only", {"common_stats 2"}, {true}, [](const Weapon& w) { EXPECT_FALSE(w.commonStats); }},
        {"a wrong value count changes nothing",
         {"delay 1 2", "scatter 1 2 3"},
         {false, false},
         [](const Weapon& w) { EXPECT_EQ(w.delay, 0.0f); }},
        {"a screen that is not loaded",
         {"crosshair NONE"},
         {false},
         [](const Weapon& w) { EXPECT_EQ(w.crosshairScreen, nullptr); }},
        {"BLANK before damage leaves the damage",
         {"bullet blank_round"},
         {true},
         [](const Weapon& w) {
             // The block names its BLANK type before its damage, and the damage of 100 still
             // stands afterwards.
             ASSERT_NE(w.bulletTemplate, nullptr);
             EXPECT_EQ(w.bulletTemplate->bulletType, BULLET_TYPE_BLANK);
             EXPECT_EQ(w.bulletTemplate->blank, 1);
             EXPECT_EQ(w.bulletTemplate->damage, 100.0f);
         }},
        {"a weapon model whose parent is missing is recorded for placement, the line taken quietly",
         {"anim gun nowhere rifle"},
         {true},
         [&logStart](const Weapon& w) {
             // No warning at all: the missing parent is not an error, only a placement to be made
             // later.
             EXPECT_EQ(LogCount(logStart, "WARNING"), 0);
             ASSERT_EQ(GameWeaponPlacementCount(), 1u);
             EXPECT_EQ(GameWeaponPlacementAt(0)->object, &w);
             // The placement keeps the weapon's own name, which the loop assigns to every probe
             // weapon.
             EXPECT_STREQ(GameWeaponPlacementAt(0)->name.Text(), "probe");
         }},
        {"the view's fov 90 and a trigger frame of last",
         {"fp_anim rifle"},
         {true},
         [](const Weapon& w) {
             // fov 90 becomes pi / 2 radians and a trigger frame of "last" becomes 0xFFFF.
             EXPECT_FLOAT_EQ(w.fpFov, 1.5707963f);
             EXPECT_EQ(w.fpAnims[1].triggerFrames[1], 0xFFFF);
         }},
        {"an unknown key",
         {"colour red"},
         {false},
         [&logStart](const Weapon&) { EXPECT_EQ(LogCount(logStart, "WARNING: Unknow Weapon param colour\n"), 1); }},
        {"subweapon reads its own file with one warning",
         {"subweapon grenade"},
         {true},
         [&logStart](const Weapon& w) {
             ASSERT_EQ(w.subWeaponCount, 1);
             const Weapon* sub = w.GetSubWeapon(0);
             // Named by its file's "weapon" line, the one line no weapon key takes.
             EXPECT_STREQ(sub->name.Text(), "grenade");
             // The sub-weapon's index is its place in the parent's list, here the first.
             EXPECT_EQ(sub->subWeaponIndex, 0);
             EXPECT_EQ(sub->slotType, WEAPON_SLOT_GRENADE);
             ASSERT_NE(sub->bulletTemplate, nullptr);
             EXPECT_TRUE(sub->bulletTemplate->IsTimedExplosive());
             // One unknown-key warning, from the sub-weapon file's "weapon" line, and no other.
             EXPECT_EQ(LogCount(logStart, "WARNING: Unknow Weapon param "), 1);
             EXPECT_EQ(LogCount(logStart, "WARNING: Unknow Weapon param weapon\n"), 1);
         }},
        {"anim with too few values",
         {"anim gun root"},
         {false},
         [](const Weapon&) { EXPECT_EQ(GameWeaponPlacementCount(), 0u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Placements are global, so they are cleared to keep one case's records out of the next.
        GameWeaponPlacementsClear();
        // A fresh weapon for each case, so no key from an earlier case carries over.
        Weapon weapon;
        weapon.name.Assign("probe");
        logStart = actor_test::LogSize();
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(ApplyLine(weapon, c.lines[i]), c.results[i]) << c.lines[i];
        c.check(weapon);
    }
}

// Damaged first-person views and bullet blocks: each fault is warned about and skipped.
TEST_F(WeaponDefinition, DamagedViewsAndBulletsAreSkippedWithAWarning)
{
    std::string sections = "<WEAPON>\n";
    // Adds a view block with the given number of child blocks; only the first child gets the aim
    // lines, and extra goes before the children.
    auto view = [&](const char* name, const std::string& aimLines, const std::string& extra, int children) {
        sections += std::string("<") + name + ">\n" + extra;
        for (int i = 0; i < children; ++i)
            sections += "<a" + std::to_string(i) + ">\n" + (i == 0 ? aimLines : "") + "</a" + std::to_string(i) + ">\n";
        sections += std::string("</") + name + ">\n";
    };
    // Five name and speed pairs, one more than the four animations a slot may hold.
    view("pairs", "anim aim 25 rifle_fp_aim 25 rifle_fp_aim 25 rifle_fp_aim 25 rifle_fp_aim 25 rifle_fp_aim;\n", "",
         15);
    // The "trigger" case expects a "trigger slot" warning and finds 9 at trigger frame 4
    // afterwards, so the slot-4 line is kept while the warning comes from the other lines.
    view("trigger", "triggerframe 5 3;\ntriggerframe -1 3;\ntriggerframe 4 9;\n", "", 15);
    // One child short of the 15 a view needs, so the whole view is refused.
    view("short", "anim aim 25 rifle_fp_aim;\n", "", 14);
    // Slot 0 holds the four-mesh world model, slot 1 a two-mesh view model.
    view("thin", "anim aim 25 rifle 25 rifle_fp_aim;\n", "", 15);
    // The particle list names one unknown animation and one known, to show the bad line is skipped
    // while the good one is kept.
    view("particles", "", "<Particles>\nBogus fx 1 2 3;\nSHOT flash 1 2 3;\n</Particles>\n", 15);
    sections += "</WEAPON>\n";
    // Both script files are written under the working directory, where the loading code reads them
    // as "script/...".
    std::filesystem::create_directories("script");
    ASSERT_TRUE(WriteFileBytes("script/weapon.scr", sections));
    // The explosion sound line names its set with only two sounds after it, while the damage line
    // after it is sound.
    ASSERT_TRUE(WriteFileBytes("script/bullet.scr",
                               "<short_explo>\nproperty sound_explo 5 a b;\nproperty damage 7;\n</short_explo>\n"));

    struct Case {
        const char* line;
        bool result;
        const char* warning;
        std::function<void(const Weapon&)> check;
    };
    const Case cases[] = {
        {"fp_anim pairs", true, "more than 4 animations",
         [](const Weapon& w) { EXPECT_EQ(w.fpAnims[0].animationCount, 0); }},
        {"fp_anim trigger", true, "trigger slot", [](const Weapon& w) { EXPECT_EQ(w.fpAnims[0].triggerFrames[4], 9); }},
        {"fp_anim short", false, "has 14 parts of 15", [](const Weapon& w) { EXPECT_EQ(w.fpAnims, nullptr); }},
        {"fp_anim thin", true, "fewer meshes than level 0",
         [](const Weapon& w) {
             // Four textures, from the four-mesh world model in slot 0; slot 1's two-mesh view
             // leaves its set of four empty.
             EXPECT_EQ(w.fpTextureCount, 4u);
             for (u32_t i = 0; i < 4; ++i)
                 EXPECT_EQ(w.fpTextures[1][i], nullptr);
         }},
        {"fp_anim particles", true, "unknown animation 'Bogus'",
         [](const Weapon& w) { EXPECT_STREQ(w.fpParticleNames[1].Text(), "flash"); }},
        {"bullet short_explo", true, "fewer than 3 sounds",
         [](const Weapon& w) {
             EXPECT_EQ(w.bulletTemplate->explosionSounds, nullptr);
             EXPECT_EQ(w.bulletTemplate->damage, 7.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Weapon weapon;
        const size_t log = actor_test::LogSize();
        EXPECT_EQ(ApplyLine(weapon, c.line), c.result);
        // On failure the message shows every log line written since the mark.
        EXPECT_GE(LogCount(log, c.warning), 1) << actor_test::LogFrom(log);
        c.check(weapon);
    }
}

// "pieces" is read signed and kept within 1..64: a negative count must not turn into thousands of
// millions of projectiles a shot.
TEST_F(WeaponDefinition, BulletPiecesStayWithinOneToSixtyFour)
{
    struct Case {
        const char* text;
        u32_t pieces;
        bool warned;
    };
    const Case cases[] = {
        {"-3", 1, true}, {"0", 1, true}, {"1", 1, false}, {"64", 64, false}, {"65", 64, true}, {"5000", 64, true},
    };
    std::string script;
    // One bullet block per case, named b0, b1, ... after its index, which the "bullet" line below
    // uses to pick it.
    for (size_t i = 0; i < std::size(cases); ++i)
        script +=
            "<b" + std::to_string(i) + ">\nproperty pieces " + cases[i].text + ";\n</b" + std::to_string(i) + ">\n";
    std::filesystem::create_directories("script");
    ASSERT_TRUE(WriteFileBytes("script/bullet.scr", script));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        Weapon weapon;
        const size_t log = actor_test::LogSize();
        // Worked: -3 and 0 rise to 1 with a warning, 1 and 64 stand unchanged, and 65 and 5000
        // fall to 64 with a warning.
        ASSERT_TRUE(ApplyLine(weapon, "bullet b" + std::to_string(i)));
        ASSERT_NE(weapon.bulletTemplate, nullptr);
        EXPECT_EQ(weapon.bulletTemplate->pieces, c.pieces);
        // Exactly one range warning for a clamped value, and none for one already in range.
        EXPECT_EQ(LogCount(log, "out of 1..64") == 1, c.warned) << actor_test::LogFrom(log);
    }
}

// A second view or bullet block replaces the first; copies of the old template in flight lose it.
TEST_F(WeaponDefinition, SecondViewAndBulletReleaseTheFirst)
{
    Weapon weapon;
    ASSERT_TRUE(ApplyLine(weapon, "fp_anim rifle"));
    ASSERT_TRUE(ApplyLine(weapon, "bullet rifle_bullet"));
    // Keeps the first template so that a copy can be tied to it before it is replaced.
    Projectile* first = weapon.bulletTemplate;
    Projectile* copy = new Projectile;
    copy->weapon = &weapon;
    // The copy now refers to the first template and to the weapon, as a projectile in flight
    // would.
    copy->LinkToTemplate(first);
    ASSERT_TRUE(ApplyLine(weapon, "fp_anim rifle"));
    // Reading the second bullet block releases the first template, which is what clears the copy's
    // links.
    ASSERT_TRUE(ApplyLine(weapon, "bullet grenade_charge"));
    EXPECT_NE(weapon.bulletTemplate, nullptr);
    // Both of the copy's links are cleared, so it keeps no reference to the released template or
    // to the weapon.
    EXPECT_EQ(copy->source, nullptr);
    EXPECT_EQ(copy->weapon, nullptr);
    // The second view replaces the first rather than adding to it: the aim slot holds the same two
    // animations as after one read.
    EXPECT_EQ(weapon.fpAnims[0].animationCount, 2);
    // The copy is deleted by the test itself, since clearing its links does not free it.
    delete copy;
}

}  // namespace
