// A soldier at the edge of a pond whose surface lies at -12: on the bank, ankle-deep and waist-deep
// his head is in the air and he breathes for as long as he stands there; with his head under the
// water his breath runs out at the rate the rules give and he drowns. Each case stands him on flat
// ground of its own under the same water and steps his frame at a fixed time.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "actors/ai_entity.h"
#include "ai/soldier/ai_interface.h"
#include "map/land_maps/water_square.h"
#include "map/octree/octree.h"
#include "tests/actors/actor_motion_support.h"

namespace {

using motion_test::MotionGuard;

constexpr float kDt = 0.1f;
constexpr float kSurface = -12.0f;
constexpr float kOxygen = 12.0f;  // the sample soldier's breath
constexpr float kBankX = -17.37f;
constexpr float kBankZ = 151.41f;

class WadingSoldier : public ::testing::Test {
protected:
    // Flat ground at the height given round the bank point, under water whose surface is at -12.
    void BuildLand(float ground)
    {
        OctreeNode* root = OctreeCreateRoot({-500, -500, -500}, {500, 500, 500});
        const std::array<Vector3, 4> corners = {
            Vector3{kBankX - 50, ground, kBankZ - 50}, Vector3{kBankX - 50, ground, kBankZ + 50},
            Vector3{kBankX + 50, ground, kBankZ + 50}, Vector3{kBankX + 50, ground, kBankZ - 50}};
        const u16_t faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        OctreeGeometry& g = root->geometry;
        g.vertexCount = g.vertexCapacity = 4;
        g.faceCount = g.faceCapacity = 2;
        g.vertices = new MapVertex[4];
        g.faces = new MapFace[2];
        for (u32_t i = 0; i < 4; ++i)
            g.vertices[i] = MapVertex{corners[i], 0.0f, 0.0f, {0, 1, 0}};
        for (u32_t f = 0; f < 2; ++f)
            for (int corner = 0; corner < 3; ++corner)
                g.faces[f].indices[corner] = faces[f][corner];
        root->waterSquares = new WaterSquare*[1];
        root->waterSquares[0] = &m_pond;
        root->waterSquareCount = 1;
    }
    void TearDown() override { OctreeDestroy(); }

    MotionGuard m_guard{kDt, 100000, 7};
    WaterSquare m_pond{kBankX - 40, kBankZ - 40, kBankX + 40, kBankZ + 40, kSurface};
};

TEST_F(WadingSoldier, DrownsOnlyWithHisHeadUnderTheWater)
{
    struct Case {
        const char* name;
        float feet;  // the ground he stands on
        bool drowns;
    };
    const Case cases[] = {
        {"standing on the bank", -11.40f, false},
        {"ankle-deep", -13.5f, false},
        {"waist-deep", -21.0f, false},
        {"with his head under the water", -30.0f, true},
    };
    const int frames = static_cast<int>(std::lround(30.0f / kDt));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildLand(c.feet);
        AIInterface* ai = new AIInterface();
        Actor* soldier = ai->body;
        motion_test::AddBodyNodes(soldier);
        soldier->SetPosition({kBankX, c.feet, kBankZ});
        soldier->oxygen = soldier->oxygenMax = kOxygen;
        int diedAt = -1;
        for (int frame = 1; frame <= frames && diedAt < 0; ++frame) {
            soldier->Update();
            PlatformTestClockAdvance(static_cast<DWORD>(kDt * 1000.0f));
            if (soldier->isDead)
                diedAt = frame;
        }
        const float feet = soldier->GetPosition().y;
        char where[160];
        std::snprintf(where, sizeof where, "the soldier %s, his feet %.2f %s the surface at %.2f,", c.name,
                      static_cast<double>(std::fabs(feet - kSurface)), feet > kSurface ? "above" : "under",
                      static_cast<double>(kSurface));
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f s", static_cast<double>(diedAt) * static_cast<double>(kDt));
        if (c.drowns) {
            // A full breath lasts 12 / 5 = 2.4 s under water.
            if (diedAt < 0)
                ADD_FAILURE() << where << " lived 30 s with oxygen " << soldier->oxygen
                              << " of 12 (wanted drowned after 2.4 s)";
            else
                EXPECT_EQ(diedAt, static_cast<int>(std::lround(kOxygen / 5.0f / kDt)))
                    << where << " drowned after " << seconds << " (wanted after 2.4 s)";
            EXPECT_EQ(ai->entity->health, 0.0f) << where << " has health " << ai->entity->health;
        } else {
            EXPECT_EQ(diedAt, -1) << where << " drowned after " << seconds << " (wanted alive after 30 s)";
            EXPECT_EQ(soldier->oxygen, kOxygen) << where << " has oxygen " << soldier->oxygen << " of 12";
        }
        delete soldier;
        delete ai;
        OctreeDestroy();
    }
}

}  // namespace
