// The orbit of the view from outside over a slope: turned any way round the player, on foot or seated,
// its eye stands over the land and clear of it, on the orbit's line to the point over the player, and
// drawn in only where the land is in the way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/frame_view.h"
#include "game/game_cvars.h"
#include "game/view/orbit_camera.h"
#include "game/view/player_view.h"
#include "render/camera.h"
#include "render/camera_orbit.h"
#include "support/keep_var.h"
#include "support/land_octree.h"
#include "support/temp_dir.h"
#include "world/objects/dynamic_object.h"

namespace {

constexpr float kPi = 3.14159265f;
// The land climbs along x, 0.6 units a unit (31 degrees), through height 0 at x = 0.
constexpr float kSlope = 0.6f;

float LandAt(float x)
{
    return kSlope * x;
}

// The player as the orbit reads him: a place.
class Standing : public DynamicObject {
public:
    Vector3 GetPosition() const override { return at; }
    Vector3 at = {};
};

class OrbitOverASlope : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        MapAuthorPlan plan;
        plan.grid = 33;
        plan.size = 2000.0f;
        for (int j = 0; j < plan.grid; ++j)
            for (int i = 0; i < plan.grid; ++i)
                plan.heights.push_back(LandAt(-plan.size / 2 + plan.size * float(i) / float(plan.grid - 1)));
        std::string error;
        ASSERT_TRUE(land_test::LoadLand(plan, "land.lff", error)) << error;
        g_frameView.player = &m_player;
        gbthirdperson.SetBool(true);
    }
    void TearDown() override
    {
        g_frameView.player = nullptr;
        g_camera.thirdPersonYaw = g_camera.thirdPersonPitch = 0.0f;
        RenderSetOrbitReach(kCameraOrbitDistance);
        land_test::UnloadLand();
        TempDirTest::TearDown();
    }
    Standing m_player;
    KeepVar m_third{gbthirdperson};
};

TEST_F(OrbitOverASlope, TheEyeStaysOverTheLandAtEveryPitchAndDirectionOnFootAndSeated)
{
    // The player's feet on the land, or his seat that far over it.
    const struct {
        const char* how;
        float x, z, over;
    } places[] = {{"on foot", 0.0f, 0.0f, 0.0f}, {"seated", 40.0f, -25.0f, 6.0f}};
    // Yaw pi / 2 looks at him from up the slope, -pi / 2 from down it.
    const float yaws[] = {0.0f, kPi / 2, kPi, -kPi / 2, kPi / 4};
    // Pitch 0 puts the eye 30 over the point it orbits, pi / 2 level with it, pi 30 under it.
    const float pitches[] = {0.0f, kPi / 4, kPi / 2, 2.0f, 3 * kPi / 4, kPi, 5 * kPi / 4, 3 * kPi / 2, -kPi / 4};
    for (const auto& place : places) {
        m_player.at = {place.x, LandAt(place.x) + place.over, place.z};
        const Vector3 target = {m_player.at.x, m_player.at.y + kCameraOrbitLift, m_player.at.z};
        float* viewer = GameGetViewPos();
        viewer[0] = m_player.at.x, viewer[1] = m_player.at.y + 17.0f, viewer[2] = m_player.at.z;
        for (float yaw : yaws) {
            for (float pitch : pitches) {
                SCOPED_TRACE(std::string(place.how) + ", yaw " + std::to_string(yaw) + ", pitch " +
                             std::to_string(pitch));
                g_camera.thirdPersonYaw = yaw;
                g_camera.thirdPersonPitch = pitch;
                OrbitFollowPlayer();
                OrbitSetupPlayerCamera(viewer);
                const D3DXVECTOR3 eye = g_camera.position;

                // On the orbit's line from the point over him, no farther than the orbit's distance.
                const Vector3 line = {std::sin(yaw), std::cos(pitch), std::cos(yaw)};
                const float reach = (eye.x - target.x) * line.x + (eye.z - target.z) * line.z;
                ASSERT_GE(reach, -1e-3f) << "the eye stands on the far side of the point it orbits";
                ASSERT_LE(reach, kCameraOrbitDistance + 1e-3f);
                EXPECT_NEAR(eye.x, target.x + reach * line.x, 1e-3f) << "the eye left the orbit's line";
                EXPECT_NEAR(eye.y, target.y + reach * line.y, 1e-3f) << "the eye left the orbit's line";
                EXPECT_NEAR(eye.z, target.z + reach * line.z, 1e-3f) << "the eye left the orbit's line";

                // Over the land and clear of it: the near plane stands 0.2 from the eye.
                const float over = eye.y - LandAt(eye.x);
                EXPECT_GT(over, 1.0f) << "the eye stands " << over << " units over the land under it";

                // The whole orbit where it stays clear of the land (the land is a plane: its line is
                // clearest at one of its ends); drawn in, the eye stands not far over the land in the way.
                const float wantedOver =
                    target.y + kCameraOrbitDistance * line.y - LandAt(target.x + kCameraOrbitDistance * line.x);
                if (wantedOver > 3.0f)
                    EXPECT_NEAR(reach, kCameraOrbitDistance, 1e-3f) << "drawn in with the land clear";
                else
                    EXPECT_LT(over, 5.0f) << "drawn in further than the land asks";
            }
        }
    }
}

}  // namespace
