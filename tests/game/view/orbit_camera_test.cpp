// The orbit of the view from outside over a slope, under a low box and beside a wall: turned any way
// round the player, on foot or seated, its eye stands over the land and clear of it, on the orbit's
// line to the point over the player, drawn in only where the land is in the way, never into the
// player's body, and the view it gives is whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/vehicles/vehicle.h"
#include "core/frame_view.h"
#include "game/game_cvars.h"
#include "game/game_state.h"
#include "game/player/slide_move.h"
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
// The land climbs along x, 0.6 units a unit (31 degrees), through height 0 at x = 0; west of x = -250
// (a point of the land's grid) it lies flat.
constexpr float kSlope = 0.6f;
constexpr float kFlatFrom = -250.0f;

float LandAt(float x)
{
    return kSlope * std::max(x, kFlatFrom);
}

// On the flat: a roof whose underside is 1 over the orbit's target of a player standing at kUnderRoof,
// and a wall whose face is 1.5 from the target of a player standing at kBesideWall (towards +z).
constexpr float kFlatX = -500.0f;
constexpr float kUnderRoofZ = 0.0f;
constexpr float kBesideWallZ = 300.0f;
constexpr float kRoofGap = 1.0f;
constexpr float kWallGap = 1.5f;

// The player's body as the game moves him: an upright of his collision radius from his feet to the
// top of a standing soldier's box.
constexpr float kBodyHeight = 20.0f;

// Where the player stands for an orbit row: x and z on the land, "over" it (a seat's height), and
// whether he sits in the box vehicle there.
struct OrbitPlace {
    const char* how;
    float x, z, over;
    bool inVehicle;
};

// The places both orbit walks take: on foot and seated on the slope, and seated in the box vehicle
// on the slope and on the flat.
std::vector<OrbitPlace> SlopeAndSeats()
{
    return {{"on foot on the slope", 0.0f, 0.0f, 0.0f, false},
            {"seated on the slope", 40.0f, -25.0f, 6.0f, false},
            {"seated in a vehicle on the slope", 40.0f, -25.0f, 6.0f, true},
            {"seated in a vehicle on the flat", kFlatX, -300.0f, 6.0f, true}};
}

// How far the eye stands outside that body (less than 0 inside it).
float OutsideBody(const D3DXVECTOR3& eye, const Vector3& feet)
{
    const float across = std::hypot(eye.x - feet.x, eye.z - feet.z) - kPlayerRadius;
    const float under = feet.y - eye.y, over = eye.y - (feet.y + kBodyHeight);
    return std::max({across, under, over});
}

// Whole: a turn and a move (determinant 1), the camera's own transform standing at the eye, and the
// point it orbits straight ahead of it.
::testing::AssertionResult WholeView(const D3DXVECTOR3& target)
{
    const D3DXMATRIX& view = g_camera.view;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(view.m[i / 4][i % 4]))
            return ::testing::AssertionFailure() << "the view holds " << view.m[i / 4][i % 4];
    const float determinant = D3DXMatrixDeterminant(&view);
    if (std::fabs(determinant - 1.0f) > 1e-3f)
        return ::testing::AssertionFailure() << "the view is not whole: its determinant is " << determinant;
    const D3DXVECTOR3 at(g_camera.world._41, g_camera.world._42, g_camera.world._43);
    const D3DXVECTOR3 apart = at - g_camera.position;
    if (D3DXVec3Length(&apart) > 1e-3f)
        return ::testing::AssertionFailure()
               << "the camera stands at (" << at.x << ", " << at.y << ", " << at.z << ") where its eye is ("
               << g_camera.position.x << ", " << g_camera.position.y << ", " << g_camera.position.z << ")";
    D3DXVECTOR3 seen;
    D3DXVec3TransformCoord(&seen, &target, &view);
    if (std::fabs(seen.x) > 1e-2f || std::fabs(seen.y) > 1e-2f || seen.z < -1e-3f)
        return ::testing::AssertionFailure() << "the point it orbits lies at (" << seen.x << ", " << seen.y << ", "
                                             << seen.z << ") in the view, not ahead";
    return ::testing::AssertionSuccess();
}

// The player as the orbit reads him: a place.
class Standing : public DynamicObject {
public:
    Vector3 GetPosition() const override { return at; }
    Vector3 at = {};
};

// The vehicle a seated player rides in, as the orbit reads it: its box in the world, a jeep's, 40 long
// and 20 wide round his seat, from under the land to 4 over the point the orbit turns round.
class BoxVehicle : public Vehicle {
public:
    void GetGeometryBounds(float* bounds) override { std::copy(box, box + 6, bounds); }
    void Around(const Vector3& seat)
    {
        const float low[3] = {seat.x - 20.0f, LandAt(seat.x - 20.0f) - 2.0f, seat.z - 10.0f},
                    high[3] = {seat.x + 20.0f, seat.y + kCameraOrbitLift + 4.0f, seat.z + 10.0f};
        std::copy(low, low + 3, box);
        std::copy(high, high + 3, box + 3);
    }
    // How far the eye stands outside the box (less than 0 inside it).
    float Outside(const D3DXVECTOR3& eye) const
    {
        const float at[3] = {eye.x, eye.y, eye.z};
        float outside = -1e30f;
        for (int axis = 0; axis < 3; ++axis)
            outside = std::max({outside, box[axis] - at[axis], at[axis] - box[axis + 3]});
        return outside;
    }
    float box[6] = {};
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
        const float targetY = LandAt(kFlatX) + kCameraOrbitLift;
        const float roofLow[3] = {kFlatX - 60.0f, targetY + kRoofGap, kUnderRoofZ - 60.0f},
                    roofHigh[3] = {kFlatX + 60.0f, targetY + kRoofGap + 4.0f, kUnderRoofZ + 60.0f};
        plan.meshes.push_back(MapAuthorBox("col_roof", "", roofLow, roofHigh));
        const float wallLow[3] = {kFlatX - 60.0f, LandAt(kFlatX) - 10.0f, kBesideWallZ + kWallGap},
                    wallHigh[3] = {kFlatX + 60.0f, targetY + 60.0f, kBesideWallZ + kWallGap + 4.0f};
        plan.meshes.push_back(MapAuthorBox("col_wall", "", wallLow, wallHigh));
        std::string error;
        ASSERT_TRUE(land_test::LoadLand(plan, "land.lff", error)) << error;
        g_frameView.player = &m_player;
        gbthirdperson.SetBool(true);
    }
    void TearDown() override
    {
        g_game.playerVehicle = nullptr;
        g_frameView.player = nullptr;
        g_camera.thirdPersonYaw = g_camera.thirdPersonPitch = 0.0f;
        RenderSetOrbitReach(kCameraOrbitDistance);
        land_test::UnloadLand();
        TempDirTest::TearDown();
    }
    // Seated in the box vehicle, or on foot.
    void Ride(bool inVehicle)
    {
        m_vehicle.Around(m_player.at);
        g_game.playerVehicle = inVehicle ? &m_vehicle : nullptr;
    }
    Standing m_player;
    BoxVehicle m_vehicle;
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

                // On the orbit's line from the point over him at the pitch the land lets it keep, no
                // farther than the orbit's distance.
                const float held = g_camera.thirdPersonPitch;
                const Vector3 line = {std::sin(yaw), std::cos(held), std::cos(yaw)};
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

// Every pitch as a flick of the mouse leaves it, in every direction: the eye stays out of the player's
// body, on foot and seated on the slope, under a roof 1 over the point it orbits and beside a wall 1.5
// from it, and the view it gives is whole (labels are projected through it).
TEST_F(OrbitOverASlope, TheEyeKeepsOutOfThePlayersBodyWithAWholeViewAtEveryPitch)
{
    std::vector<OrbitPlace> places = SlopeAndSeats();
    places.push_back({"under a low roof", kFlatX, kUnderRoofZ, 0.0f, false});
    places.push_back({"beside a wall", kFlatX, kBesideWallZ, 0.0f, false});
    const float yaws[] = {0.0f, kPi / 2, kPi, -kPi / 2, kPi / 4};
    for (const auto& place : places) {
        m_player.at = {place.x, LandAt(place.x) + place.over, place.z};
        Ride(place.inVehicle);
        const D3DXVECTOR3 target(m_player.at.x, m_player.at.y + kCameraOrbitLift, m_player.at.z);
        float* viewer = GameGetViewPos();
        viewer[0] = m_player.at.x, viewer[1] = m_player.at.y + 17.0f, viewer[2] = m_player.at.z;
        for (float yaw : yaws) {
            for (int step = 0; step < 32; ++step) {
                const float pitch = -kPi + 2 * kPi * float(step) / 32;
                SCOPED_TRACE(std::string(place.how) + ", yaw " + std::to_string(yaw) + ", pitch " +
                             std::to_string(pitch));
                g_camera.thirdPersonYaw = yaw;
                g_camera.thirdPersonPitch = pitch;
                OrbitFollowPlayer();
                OrbitSetupPlayerCamera(viewer);
                const float outside = OutsideBody(g_camera.position, m_player.at);
                EXPECT_GE(outside, 1.0f) << "the eye stands " << outside << " from the player's body"
                                         << (outside < 0.0f ? " (inside it)" : "") << " at reach "
                                         << RenderOrbitReach();
                EXPECT_TRUE(WholeView(target));
                if (place.inVehicle) {
                    EXPECT_GE(m_vehicle.Outside(g_camera.position), 1.0f) << "the eye stands inside the vehicle";
                }
            }
        }
    }
}

// Turned down a little at a time, as the mouse turns it, the orbit holds its pitch where the land
// would draw the eye in nearer than it may come: the eye stays over the land and out of the player's
// body, and the pitch never jumps back or round to the far side of the point it orbits.
TEST_F(OrbitOverASlope, TurnedDownStepByStepThePitchIsHeldWhereTheLandWouldDrawTheEyeIn)
{
    std::vector<OrbitPlace> places = SlopeAndSeats();
    places.push_back({"on foot on the flat", kFlatX, -300.0f, 0.0f, false});
    // Up the slope, across it and down it.
    const float yaws[] = {kPi / 2, 0.0f, -kPi / 2, kPi / 4};
    constexpr float kTurn = 0.05f;
    for (const auto& place : places) {
        m_player.at = {place.x, LandAt(place.x) + place.over, place.z};
        Ride(place.inVehicle);
        float* viewer = GameGetViewPos();
        viewer[0] = m_player.at.x, viewer[1] = m_player.at.y + 17.0f, viewer[2] = m_player.at.z;
        for (float yaw : yaws) {
            g_camera.thirdPersonYaw = yaw;
            g_camera.thirdPersonPitch = kPi / 2;
            float last = kPi / 2;
            bool held = false;
            for (int step = 0; step < 40; ++step) {
                SCOPED_TRACE(std::string(place.how) + ", yaw " + std::to_string(yaw) + ", step " +
                             std::to_string(step));
                g_camera.thirdPersonPitch += kTurn;
                OrbitFollowPlayer();
                OrbitSetupPlayerCamera(viewer);
                const float pitch = g_camera.thirdPersonPitch;
                ASSERT_GE(pitch, last - 1e-3f) << "turned down, the pitch went back up";
                ASSERT_LE(pitch, last + kTurn + 1e-3f) << "turned down, the pitch jumped on";
                held = held || pitch < last + kTurn - 1e-3f;
                if (held) {
                    ASSERT_LT(pitch, kPi) << "held, the pitch went on past fully down";
                }
                last = pitch;
                const D3DXVECTOR3 eye = g_camera.position;
                const float over = eye.y - LandAt(eye.x);
                EXPECT_GT(over, 1.0f) << "the eye stands " << over << " units over the land under it at pitch "
                                      << pitch;
                const float outside = OutsideBody(eye, m_player.at);
                EXPECT_GE(outside, 1.0f) << "the eye stands " << outside << " from the player's body at pitch "
                                         << pitch;
                if (place.inVehicle) {
                    EXPECT_GE(m_vehicle.Outside(eye), 1.0f) << "the eye stands inside the vehicle at pitch " << pitch;
                }
            }
        }
    }
}

}  // namespace
