// Camera set-ups, view builders and the frustum, checked against hand-computed values: where known
// world points land in view space, which plane a probe point falls outside of.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "core/frame_view.h"
#include "game/game_cvars.h"
#include "game/game_state.h"
#include "game/view/game_view.h"
#include "map/map_cvars.h"
#include "map/terrain/map_state.h"
#include "map/octree/octree.h"
#include "render/camera.h"
#include "render/render_cvars.h"
#include "render/land/visible_nodes.h"
#include "scene/views/camera_angles.h"
#include "world/nodes/graph_node.h"

namespace {

constexpr float kPi = D3DX_PI;
// A per-component absolute bound, used by Near and the EXPECT_NEAR checks unless a call passes a
// looser one, as the rebuilt-view and water-distance checks do with 1e-3.
constexpr float kTolerance = 1e-4f;

::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = kTolerance)
{
    // Each axis is compared on its own against the same bound, so this is a box test and not a
    // distance test: a point off by 0.00009 on all three axes still passes with the default
    // tolerance.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    // The message prints both points so that a failing case inside a loop can be read off next to
    // its SCOPED_TRACE or streamed label.
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

D3DXVECTOR3 Transform(const D3DXVECTOR3& point, const D3DXMATRIX& matrix)
{
    D3DXVECTOR3 out;
    // D3DXVec3TransformCoord takes the point with w = 1 and divides by the w it gets, so the same
    // helper serves the affine view and world matrices and the projection in the orthographic
    // test.
    D3DXVec3TransformCoord(&out, &point, &matrix);
    return out;
}

D3DXVECTOR3 ToView(const D3DXVECTOR3& world)
{
    // Reads whatever view the last camera setup left in the global g_camera, so it is only
    // meaningful after a setup call in the same test.
    return Transform(world, g_camera.view);
}

// The camera's defaults and a square 100 x 100 view; the switches it reads off.
class Camera : public ::testing::Test {
protected:
    // Each test starts from a square 100 x 100 perspective view with no linked object, no wrap,
    // the default near plane, no aspect override and a range of 1500; with that range the tests
    // expect a far distance of 15000.
    void SetUp() override
    {
        CameraSetViewSize(100, 100);
        RenderSetOrthographic(0, kCameraDefaultOrthoDivisor);
        RenderSetCameraObject(nullptr);
        RenderSetCameraWrap(0);
        g_camera.nearPlane = kCameraDefaultNearPlane;
        g_camera.screenAspectOverride = 0;
        mfrange.SetFloat(1500.0f);
    }
    void TearDown() override
    {
        // The cvars, g_camera and g_frameView are globals that outlive a test, so every switch a
        // test may turn on is put back here; the tests that change fog start or the game's field
        // of view restore those themselves.
        rbfov.SetBool(false);
        rbviewporttest.SetBool(false);
        rbict.SetBool(false);
        gbthirdperson.SetBool(false);
        g_frameView.player = nullptr;
        RenderSetCameraObject(nullptr);
        RenderSetOrthographic(0, kCameraDefaultOrthoDivisor);
    }
};

TEST_F(Camera, ViewMatrixPlacesWorldPointsInViewSpace)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 position;
        float yaw, pitch, roll;
        D3DXVECTOR3 world;     // a probe point
        D3DXVECTOR3 expected;  // where it lands: x right, y up, z ahead
    };
    // One angle at a time: yaw turns the look from +z toward +x, pitch tilts it down, and roll
    // turns the picture so that world up appears on the right; for example, a camera at (1, 2, 3)
    // with no turn sees (1, 2, 13) ten units straight ahead.
    const Case cases[] = {
        {"unturned, moved", {1, 2, 3}, 0, 0, 0, {1, 2, 13}, {0, 0, 10}},
        {"unturned, off axis", {1, 2, 3}, 0, 0, 0, {4, -1, 3}, {3, -3, 0}},
        {"yaw a quarter looks along +x", {5, 0, 0}, kPi / 2, 0, 0, {15, 0, 0}, {0, 0, 10}},
        {"yaw a quarter has -z on its right", {0, 0, 0}, kPi / 2, 0, 0, {0, 0, -4}, {4, 0, 0}},
        {"yaw a half looks along -z", {0, 0, 0}, kPi, 0, 0, {2, 0, -10}, {-2, 0, 10}},
        {"pitch a quarter looks down", {0, 10, 0}, 0, kPi / 2, 0, {0, 0, 0}, {0, 0, 10}},
        {"pitch a quarter has +z above", {0, 0, 0}, 0, kPi / 2, 0, {0, 0, 5}, {0, 5, 0}},
        {"roll a quarter has up on its right", {0, 0, 0}, 0, 0, kPi / 2, {0, 7, 10}, {7, 0, 10}},
        {"roll a quarter has -x above", {0, 0, 0}, 0, 0, kPi / 2, {-3, 0, 10}, {0, 3, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXMATRIX view, world;
        // One call fills both matrices: the view, and the world matrix that is the camera's own
        // transform.
        CameraBuildViewMatrix(&view, &world, c.position.x, c.position.y, c.position.z, c.yaw, c.pitch, c.roll);
        EXPECT_TRUE(Near(Transform(c.world, view), c.expected));
        // The world matrix is the camera's own transform: it carries the view point back.
        EXPECT_TRUE(Near(Transform(c.expected, world), c.world));
        // D3DX matrices use row vectors, so the world matrix's fourth row holds its translation,
        // which must be the camera position.
        EXPECT_TRUE(Near(D3DXVECTOR3(world._41, world._42, world._43), c.position));
    }
}

TEST_F(Camera, OrbitViewLooksAtTheTargetFromItsOrbitPoint)
{
    struct Case {
        float yaw, pitch, distance;
        D3DXVECTOR3 target;
        D3DXVECTOR3 eye;
    };
    // eye = target + (d sin yaw, d cos pitch, d cos yaw)
    const Case cases[] = {
        {0, kPi / 2, 10, {0, 0, 0}, {0, 0, 10}},
        {kPi / 2, 0, 10, {1, 2, 3}, {11, 12, 3}},
        {kPi, kPi / 3, 30, {0, 10, 0}, {0, 25, -30}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX view, world;
        D3DXVECTOR3 target = c.target;
        // CameraBuildOrbitView overwrites target with the eye it computes, which is why the test
        // keeps c.target apart and passes a copy.
        CameraBuildOrbitView(&view, &world, &target, c.yaw, c.pitch, c.distance);
        EXPECT_TRUE(Near(target, c.eye));  // the target is replaced by the eye
        const D3DXVECTOR3 offset = c.target - c.eye;
        // The orbit offset is not normalised: in the third case it is (0, 15, -30) from the
        // target, so the target lands about 33.5 units ahead rather than 30.
        EXPECT_TRUE(Near(Transform(c.target, view), {0, 0, D3DXVec3Length(&offset)}));
        EXPECT_TRUE(Near(D3DXVECTOR3(world._41, world._42, world._43), c.eye));
    }
}

// At no distance the eye stands on the point it orbits: the view still looks along the orbit's line
// from there, whole, as it would from any distance.
TEST_F(Camera, OrbitViewAtNoDistanceLooksAlongItsLineFromTheTarget)
{
    const struct {
        float yaw, pitch;
    } cases[] = {{0, kPi / 2}, {kPi / 2, 0}, {kPi / 4, kPi}, {-kPi / 2, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("yaw " + std::to_string(c.yaw) + ", pitch " + std::to_string(c.pitch));
        D3DXMATRIX view, world;
        const D3DXVECTOR3 at(5, 20, -7);
        D3DXVECTOR3 target = at;
        CameraBuildOrbitView(&view, &world, &target, c.yaw, c.pitch, 0.0f);
        EXPECT_TRUE(Near(target, at));
        // A determinant of one shows the view stays a rigid turn and move even though the orbit
        // offset has zero length.
        EXPECT_NEAR(D3DXMatrixDeterminant(&view), 1.0f, kTolerance);
        EXPECT_TRUE(Near(D3DXVECTOR3(world._41, world._42, world._43), at)) << "the camera left its eye";
        // A point back along the orbit's line lies straight ahead.
        const D3DXVECTOR3 line(std::sin(c.yaw), std::cos(c.pitch), std::cos(c.yaw));
        // line is the orbit direction at unit distance and need not have unit length: for yaw pi /
        // 4 and pitch pi it is (0.707, -1, 0.707), about 1.414 long, and that is how far ahead at
        // - line must land.
        EXPECT_TRUE(Near(Transform(at - line, view), {0, 0, D3DXVec3Length(&line)}));
    }
}

TEST_F(Camera, LookAtCameraDerivesItsAnglesAndIgnoresRbfov)
{
    rbfov.SetBool(true);
    CameraSetViewSize(200, 100);
    float yaw = 0, pitch = 0;
    RenderSetupLookAtCamera(0, 0, 0, 10, 10, 0, kPi / 2, 0, &yaw, &pitch, 1);
    // From the origin toward (10, 10, 0) the horizontal direction is +x, a quarter turn of yaw,
    // and the climb of 10 over 10 is an eighth of a turn upward; this convention gives that as a
    // negative pitch, since positive pitch looks down in the view-matrix cases.
    EXPECT_NEAR(yaw, kPi / 2, kTolerance);
    EXPECT_NEAR(pitch, -kPi / 4, kTolerance);
    EXPECT_NEAR(g_camera.yaw, yaw, kTolerance);
    EXPECT_NEAR(g_camera.fovY, kPi / 4, kTolerance);  // fov / aspect 2
    // The target lands straight ahead at its distance from the eye, sqrt(10^2 + 10^2), about
    // 14.14.
    EXPECT_TRUE(Near(ToView({10, 10, 0}), {0, 0, std::sqrt(200.0f)}));
    EXPECT_TRUE(Near(g_camera.eye, {0, 0, 0}));
    EXPECT_EQ(g_camera.viewport.Width, 200u);
    EXPECT_EQ(g_camera.viewport.Height, 100u);
}

TEST_F(Camera, Fov90CameraOrbitsThePointWithAQuarterTurnView)
{
    CameraSetViewSize(200, 100);
    RenderSetupCameraFov90(5, 0, 5, 1, 2, 3, 10, 0, kPi / 2);
    // The position matches the orbit formula for the point (5, 0, 5) at distance 10, yaw 0 and
    // pitch a quarter turn: (5 + 10 sin 0, 0 + 10 cos(pi/2), 5 + 10 cos 0) = (5, 0, 15).
    EXPECT_TRUE(Near(g_camera.position, {5, 0, 15}));
    EXPECT_NEAR(g_camera.fov, kPi / 2, kTolerance);
    // Without rbfov the quarter-turn fov is taken across the 2:1 view, so the vertical angle is
    // half of it.
    EXPECT_NEAR(g_camera.fovY, kPi / 4, kTolerance);
    EXPECT_TRUE(Near(ToView({5, 0, 5}), {0, 0, 10}));
    EXPECT_EQ(g_camera.viewport.Width, 200u);  // always set
}

TEST_F(Camera, FieldOfViewIsVerticalOnlyWithRbfov)
{
    struct Case {
        bool rbfovOn;
        u32_t width, height;
        float fov, fovY;
    };
    // Without rbfov, fovY is the given fov divided linearly by the aspect (pi/2 over 2 gives pi/4,
    // 1 over 0.5 gives 2); with rbfov the given fov is already vertical and stays as it is.
    const Case cases[] = {
        {false, 200, 100, kPi / 2, kPi / 4},
        {true, 200, 100, kPi / 2, kPi / 2},
        {false, 100, 100, 1.0f, 1.0f},
        {false, 100, 200, 1.0f, 2.0f},
    };
    for (const Case& c : cases) {
        rbfov.SetBool(c.rbfovOn);
        CameraSetViewSize(c.width, c.height);
        RenderSetupCamera(0, 0, 0, 0, 0, 0, c.fov, 0);
        const float aspect = float(c.width) / float(c.height);
        EXPECT_FLOAT_EQ(g_camera.aspect, aspect);
        EXPECT_NEAR(g_camera.fovY, c.fovY, kTolerance);
        // These are the scale terms of a standard perspective projection: _22 from the vertical
        // half-angle, and _11 narrowed by the aspect.
        EXPECT_NEAR(g_camera.projection._22, 1.0f / std::tan(c.fovY / 2), kTolerance);
        EXPECT_NEAR(g_camera.projection._11, g_camera.projection._22 / aspect, kTolerance);
    }
}

TEST_F(Camera, SetupFillsTheStateAndFogDistance)
{
    mffogstart.SetFloat(500.0f);
    RenderSetupCamera(1, 2, 3, 0.1f, 0.2f, 0.3f, 1.2f, 1);
    // Fog start is read in tenths here as well: 500 becomes a distance of 5000, which is stored
    // squared.
    EXPECT_FLOAT_EQ(g_camera.fogStartSq, 5000.0f * 5000.0f);
    EXPECT_TRUE(Near(g_camera.position, {1, 2, 3}));
    EXPECT_TRUE(Near(g_camera.eye, {1, 2, 3}));
    EXPECT_FLOAT_EQ(g_camera.roll, 0.3f);
    EXPECT_FLOAT_EQ(g_camera.fov, 1.2f);
    EXPECT_EQ(g_camera.viewport.Width, 100u);
    // The viewport spans the full depth range, 0 to 1.
    EXPECT_EQ(g_camera.viewport.MaxZ, 1.0f);
    float yaw, pitch, roll;
    CameraGetYawPitch(&yaw, &pitch, &roll);  // the angles read back from the view
    EXPECT_NEAR(yaw, 0.1f, kTolerance);
    EXPECT_NEAR(pitch, 0.2f, kTolerance);
    mffogstart.SetFloat(1000.0f);
}

TEST_F(Camera, OrthographicTopViewShowsViewSizeUnitsAtTheDivisorHeight)
{
    CameraSetViewSize(200, 100);
    struct Case {
        float height;
        float unitsAcross;  // world units from the left to the right border
    };
    const Case cases[] = {{640, 200}, {1280, 400}};
    for (const Case& c : cases) {
        // The width shown is view width x height / divisor: 200 x 640 / 640 = 200 units at height
        // 640, and 200 x 1280 / 640 = 400 at 1280, so the point half that width to the right of
        // the eye's spot lands on the clip-space border x = 1.
        RenderSetOrthographic(1, 640);
        RenderSetupCamera(10, c.height, 20, 0, kPi / 2, 0, kPi / 2, 0);
        D3DXVECTOR3 border = Transform(ToView({10 + c.unitsAcross / 2, 0, 20}), g_camera.projection);
        EXPECT_NEAR(border.x, 1.0f, kTolerance);
        // The culling box is ten times the view wide, centred under the eye.
        const float half = c.unitsAcross * 10 / 2;
        const D3DXVECTOR3 inside(10 + half - 1, 0, 20), outside(10 + half + 1, 0, 20);
        bool insideAll = true, outsideAny = false;
        for (const D3DXPLANE& plane : g_camera.frustumPlanes) {
            insideAll = insideAll && D3DXPlaneDotCoord(&plane, &inside) >= 0;
            outsideAny = outsideAny || D3DXPlaneDotCoord(&plane, &outside) < 0;
        }
        EXPECT_TRUE(insideAll) << c.height;
        EXPECT_TRUE(outsideAny) << c.height;
    }
    // A divisor of zero is ignored, so the 640 set in the loop remains.
    RenderSetOrthographic(1, 0);  // no divisor: the last one stays
    EXPECT_EQ(g_camera.orthoScaleDivisor, 640.0f);
}

// Which frustum plane a probe point lies behind; -1 when it is inside all of them.
int PlaneOutside(const D3DXPLANE* planes, const D3DXVECTOR3& point)
{
    // Planes are tried in index order (near, far, bottom, right, top, left, as the enum below
    // names them), so a point behind two planes reports the lower index; a dot of exactly zero
    // counts as inside.
    for (int i = 0; i < 6; ++i)
        if (D3DXPlaneDotCoord(&planes[i], &point) < 0)
            return i;
    return -1;
}

TEST_F(Camera, FrustumPlanesClassifyProbePoints)
{
    rbfov.SetBool(true);  // a square view a quarter turn wide: 10 units either side at distance 10
    enum { kInside = -1, kNear = 0, kFar = 1, kBottom = 2, kRight = 3, kTop = 4, kLeft = 5 };
    struct Case {
        float yaw;
        D3DXVECTOR3 point;
        int plane;
    };
    // At yaw a quarter turn the look is along +x with -z on the right, so (10, 0, -11) fails the
    // right plane and (10, 0, 11) the left; (-10, 0, 0) lies behind the eye and fails the near
    // plane first.
    const Case cases[] = {
        {0, {0, 0, 10}, kInside},       {0, {9.9f, 9.9f, 10}, kInside},  {0, {0, 0, 0.1f}, kNear},
        {0, {0, 0, 15100}, kFar},       {0, {0, 0, 14900}, kInside},     {0, {0, -11, 10}, kBottom},
        {0, {11, 0, 10}, kRight},       {0, {0, 11, 10}, kTop},          {0, {-11, 0, 10}, kLeft},
        {kPi / 2, {10, 0, 0}, kInside}, {kPi / 2, {10, 0, -11}, kRight}, {kPi / 2, {10, 0, 11}, kLeft},
        {kPi / 2, {-10, 0, 0}, kNear},
    };
    // The far plane lies where the float projection puts it, some 20 units short of 15000.
    for (const Case& c : cases) {
        RenderSetupCamera(0, 0, 0, c.yaw, 0, 0, kPi / 2, 0);
        EXPECT_EQ(PlaneOutside(g_camera.frustumPlanes, c.point), c.plane)
            << "yaw " << c.yaw << " point " << c.point.x << ", " << c.point.y << ", " << c.point.z;
    }
    // Unit normals mean D3DXPlaneDotCoord gives a signed distance in world units, which the
    // one-unit margins in these cases rely on.
    for (const D3DXPLANE& plane : g_camera.frustumPlanes)
        EXPECT_NEAR(std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c), 1.0f, kTolerance);
}

TEST_F(Camera, FrustumBuiltForAnotherEyeMovesWithIt)
{
    rbfov.SetBool(true);
    RenderSetupCamera(0, 0, 0, 0, 0, 0, kPi / 2, 0);
    D3DXPLANE planes[6];
    const D3DXVECTOR3 eye(100, 0, 0);
    // The planes keep the current view's orientation but pass through the given eye: 100 units
    // along +x, (109, 0, 10) is within the 10-unit half width at distance 10, (111, 0, 10) is
    // beyond the right plane, and (0, 0, 10) is far beyond the left.
    FrustumBuildPlanes(planes, &eye);
    EXPECT_EQ(PlaneOutside(planes, {109, 0, 10}), -1);
    EXPECT_EQ(PlaneOutside(planes, {111, 0, 10}), 3);
    EXPECT_EQ(PlaneOutside(planes, {0, 0, 10}), 5);
}

TEST_F(Camera, ViewportTestCullsOutsideTheCentreHalf)
{
    rbfov.SetBool(true);
    RenderSetupCamera(0, 0, 0, 0, 0, 0, kPi / 2, 0);
    EXPECT_EQ(PlaneOutside(g_camera.frustumPlanes, {6, 0, 10}), -1);
    EXPECT_NEAR(D3DXVec3Length(&g_camera.frustumEdge1), 0.4f, kTolerance);  // 2 x near 0.2

    rbviewporttest.SetBool(true);
    RenderSetupCamera(0, 0, 0, 0, 0, 0, kPi / 2, 0);
    // With rbviewporttest the side planes close in to the centre half of the view: 5 units either
    // side at distance 10, so 6 off-axis fails right, left or top, while (4, 4, 10) stays inside.
    EXPECT_EQ(PlaneOutside(g_camera.frustumPlanes, {6, 0, 10}), 3);
    EXPECT_EQ(PlaneOutside(g_camera.frustumPlanes, {-6, 0, 10}), 5);
    EXPECT_EQ(PlaneOutside(g_camera.frustumPlanes, {0, 6, 10}), 4);
    EXPECT_EQ(PlaneOutside(g_camera.frustumPlanes, {4, 4, 10}), -1);
    // The near rectangle at distance 0.2 narrows from 0.4 across to 0.2, so its corner moves to
    // (-0.1, -0.1).
    EXPECT_NEAR(D3DXVec3Length(&g_camera.frustumEdge1), 0.2f, kTolerance);
    EXPECT_TRUE(Near(g_camera.frustumCorner, {-0.1f, -0.1f, 0.2f}));
}

TEST_F(Camera, CullingSnapshotStopsFollowingWhileRbictIsOn)
{
    // The snapshot's fov is the game's field of view set here, not the quarter turn passed to the
    // camera setup.
    GameSetFieldOfView(1.0f);
    RenderSetupCamera(0, 0, 0, 0, 0, 0, kPi / 2, 0);
    EXPECT_TRUE(Near(g_cullingSnapshot.position, {0, 0, 0}));
    EXPECT_TRUE(Near(g_cullingSnapshot.forward, {0, 0, 1}));
    EXPECT_FLOAT_EQ(g_cullingSnapshot.fov, 1.0f);
    EXPECT_FLOAT_EQ(g_cullingSnapshot.farDistance, 15000.0f);

    rbict.SetBool(true);
    // While rbict is on, the camera itself still moves and turns but the culling snapshot keeps
    // the origin and +z from the previous setup.
    RenderSetupCamera(50, 0, 0, kPi / 2, 0, 0, kPi / 2, 0);
    EXPECT_TRUE(Near(g_camera.eye, {50, 0, 0}));
    EXPECT_TRUE(Near(g_cullingSnapshot.position, {0, 0, 0}));
    EXPECT_TRUE(Near(g_cullingSnapshot.forward, {0, 0, 1}));

    rbict.SetBool(false);
    RenderSetupCamera(50, 0, 0, kPi / 2, 0, 0, kPi / 2, 0);
    // With rbict off again, the snapshot follows at once: the eye at (50, 0, 0), and yaw a quarter
    // turn gives forward +x.
    EXPECT_TRUE(Near(g_cullingSnapshot.position, {50, 0, 0}));
    EXPECT_TRUE(Near(g_cullingSnapshot.forward, {1, 0, 0}));
    GameSetFieldOfView(kPi / 2);
}

class StandingActor : public Actor {
public:
    // Only the position is overridden, as that is all the third-person camera reads from the
    // player here.
    explicit StandingActor(Vector3 at) : m_at(at) {}
    Vector3 GetPosition() const override { return m_at; }

private:
    Vector3 m_at;
};

TEST_F(Camera, ThirdPersonOrbitsThePlayerUnlessPlacedAtTheOrigin)
{
    StandingActor actor({100, 0, 50});
    g_frameView.player = &actor;
    gbthirdperson.SetBool(true);
    g_camera.thirdPersonYaw = 0;
    g_camera.thirdPersonPitch = kPi / 2;

    // The position and angles passed here are replaced: yaw 0 and pitch a quarter turn at distance
    // 30 from (100, 10, 50) give an eye at (100, 10, 50 + 30 cos 0) = (100, 10, 80).
    RenderSetupCamera(1, 1, 1, 0.5f, 0, 0, kPi / 2, 0);
    // Target 10 above the player, eye 30 behind it on the orbit.
    EXPECT_TRUE(Near(g_camera.position, {100, 10, 80}));
    EXPECT_TRUE(Near(ToView({100, 10, 50}), {0, 0, 30}));

    // Placed at the origin, the camera skips the orbit and uses the given yaw, a quarter turn, so
    // (10, 0, 0) lies 10 straight ahead.
    RenderSetupCamera(0, 0, 0, kPi / 2, 0, 0, kPi / 2, 0);
    EXPECT_TRUE(Near(g_camera.position, {0, 0, 0}));
    EXPECT_TRUE(Near(ToView({10, 0, 0}), {0, 0, 10}));

    g_frameView.player = nullptr;  // no player to orbit: the given angles
    RenderSetupCamera(1, 1, 1, 0, 0, 0, kPi / 2, 0);
    EXPECT_TRUE(Near(g_camera.position, {1, 1, 1}));
}

class TranslatedNode : public GraphNode {
public:
    // Every frame the object reports a pure move to (1, 2, 3), with no turn.
    void UpdateTransform(D3DXMATRIX* out) override { D3DXMatrixTranslation(out, 1, 2, 3); }
};

TEST_F(Camera, LinkedObjectCarriesTheCamera)
{
    TranslatedNode node;
    RenderSetCameraObject(&node);
    RenderSetupCamera(50, 50, 50, 0, 0, 0, kPi / 2, 0);
    // The object's eye looks down its -z with its left on +x.
    EXPECT_TRUE(Near(g_camera.eye, {1, 2, 3}));
    EXPECT_TRUE(Near(g_camera.forward, {0, 0, -1}));
    EXPECT_TRUE(Near(ToView({1, 2, -7}), {0, 0, 10}));
    // The look along -z can come back as +pi or -pi, so only the size of the yaw is checked.
    EXPECT_NEAR(std::fabs(g_camera.yaw), kPi, kTolerance);  // read back from the view
    EXPECT_NEAR(g_camera.pitch, 0, kTolerance);

    RenderSetupCamera(50, 50, 50, kPi / 2, 0, 0, kPi / 2, 0);  // turned by the angles first
    EXPECT_TRUE(Near(g_camera.forward, {-1, 0, 0}));
}

// A node turned and placed as a vehicle's seat is on a slope: the matrix the camera reads from it.
class TurnedNode : public GraphNode {
public:
    D3DXMATRIX transform;
    // Set for each case before the camera setup, which reads the object's transform through this
    // override.
    void UpdateTransform(D3DXMATRIX* out) override { *out = transform; }
};

TEST_F(Camera, ALinkedObjectsAnglesRebuildItsViewRollIncluded)
{
    // The seat turned (yaw, pitch, roll) and the look turned on it (yaw, pitch): the land tiles and the
    // sky rebuild this camera from its stored angles alone, so they must give back the object's view.
    struct Case {
        float seat[3];
        float look[2];
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.2f}, {0.0f, 0.0f}},  {{kPi, 0.1f, -0.15f}, {0.0f, 0.0f}},
        {{0.7f, -0.2f, 0.3f}, {0.4f, 0.1f}}, {{-2.0f, 0.05f, 0.1f}, {-0.6f, -0.2f}},
        {{3.0f, 0.0f, 0.0f}, {0.3f, 0.25f}},
    };
    TurnedNode node;
    RenderSetCameraObject(&node);
    for (const Case& c : cases) {
        D3DXMATRIX turn, move;
        D3DXMatrixRotationYawPitchRoll(&turn, c.seat[0], c.seat[1], c.seat[2]);
        D3DXMatrixTranslation(&move, 120.0f, 4.0f, -80.0f);
        // In D3DX row-vector order the turn comes first and the move second, so the seat stands at
        // (120, 4, -80) already turned.
        node.transform = turn * move;
        RenderSetupCamera(0, 0, 0, c.look[0], c.look[1], 0, kPi / 2, 0);
        D3DXMATRIX rebuilt, world;
        CameraBuildViewMatrix(&rebuilt, &world, g_camera.eye.x, g_camera.eye.y, g_camera.eye.z, g_camera.yaw,
                              g_camera.pitch, g_camera.roll);
        // Three probes around the seat: 10 units along +x, 10 up and 10 along +z, and one off to
        // the side; each must land where the linked camera's own view puts it.
        for (const D3DXVECTOR3& point : {D3DXVECTOR3(130, 4, -80), D3DXVECTOR3(120, 14, -70), D3DXVECTOR3(100, 0, -90)})
            EXPECT_TRUE(Near(Transform(point, rebuilt), ToView(point), 1e-3f))
                << "seat turned (" << c.seat[0] << ", " << c.seat[1] << ", " << c.seat[2] << "), look (" << c.look[0]
                << ", " << c.look[1] << "): the view rebuilt from the stored yaw " << g_camera.yaw << ", pitch "
                << g_camera.pitch << " and roll " << g_camera.roll << " is not the linked object's";
    }
}

TEST_F(Camera, AnglesReadBackFromTheView)
{
    const float sets[][3] = {{0, 0, 0}, {1, 0.5f, 0}, {-2, -0.7f, 0}, {3, 0.2f, 0.4f}, {0, 0, -0.3f}};
    for (const auto& angles : sets) {
        D3DXMATRIX world;
        // Written straight into g_camera.view, because CameraGetYawPitch reads its angles from the
        // current view.
        CameraBuildViewMatrix(&g_camera.view, &world, 5, 6, 7, angles[0], angles[1], angles[2]);
        float yaw, pitch, roll;
        CameraGetYawPitch(&yaw, &pitch, &roll);
        EXPECT_NEAR(yaw, angles[0], kTolerance);
        EXPECT_NEAR(pitch, angles[1], kTolerance);
        // Roll is checked only in sets with no pitch; the set with both pitch and roll checks yaw
        // and pitch alone.
        if (angles[1] == 0) {
            EXPECT_NEAR(roll, angles[2], kTolerance);
        }
    }
}

// The visible-node callbacks with the camera at the origin looking along +z, a quarter turn wide;
// fog starts at 5000 and the far level of detail at 1000.
class VisibleNodes : public Camera {
protected:
    void SetUp() override
    {
        Camera::SetUp();
        // In tenths, as for the camera: a fog start of 500 and a first-layer detail of 100 give
        // the distances 5000 and 1000 named above.
        mffogstart.SetFloat(500.0f);
        mflayerlod0.SetFloat(100.0f);
        RenderSetupCamera(0, 0, 0, 0, 0, 0, kPi / 2, 0);
        g_visible.nodeCount = 0;
        g_visible.waterTotal = 0;
        // A huge starting distance lets the first water node lower nearestWater.
        g_visible.nearestWater = 1e30f;
    }
    void TearDown() override
    {
        // Fog start and the fog switch go back before the base class resets the camera.
        mffogstart.SetFloat(1000.0f);
        rbfog.SetBool(true);
        g_frameView.zoomView = false;
        Camera::TearDown();
    }

    // A leaf whose geometry (and own box) is a cube of edge 20 round the centre.
    static OctreeNode GeometryLeaf(D3DXVECTOR3 centre, float radius)
    {
        OctreeNode node = {};
        node.geometry.vertexCount = 1;  // counted only: nothing reads the vertices
        node.geometry.boundsMin = node.boxMin = {centre.x - 10, centre.y - 10, centre.z - 10};
        node.geometry.boundsMax = node.boxMax = {centre.x + 10, centre.y + 10, centre.z + 10};
        // The radius is stored as given and need not match the cube, whose half-diagonal is 10
        // sqrt(3), about 17.3.
        node.geometry.boundsRadius = radius;
        return node;
    }
};

TEST_F(VisibleNodes, FogAndDetailFlagsFollowTheGeometryDistance)
{
    constexpr u32_t kFog = OCTREE_NODE_BEYOND_FOG, kFar = OCTREE_NODE_FAR_DETAIL;
    struct Case {
        const char* name;
        D3DXVECTOR3 centre;
        float radius;
        bool fog, zoom;
        u32_t flags;
    };
    const Case cases[] = {
        {"near", {0, 0, 100}, 15, true, false, 0},
        // horizontal 4990 + half the diagonal 14.1 passes 5000; 4975 x tan(pi / 4) passes 1000
        {"beyond the fog", {0, 0, 4990}, 15, true, false, kFog | kFar},
        {"beyond the fog while zoomed", {0, 0, 4990}, 15, true, true, kFar},
        {"beyond the fog without fog", {0, 0, 4990}, 15, false, false, kFar},
        {"just inside the detail distance", {0, 0, 1010}, 15, true, false, 0},
        {"just beyond the detail distance", {0, 0, 1020}, 15, true, false, kFar},
        {"round the eye", {0, 0, 0}, 50, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rbfog.SetBool(c.fog);
        g_frameView.zoomView = c.zoom;
        OctreeNode node = GeometryLeaf(c.centre, c.radius);
        node.flags = OCTREE_NODE_FULL_VISIBILITY | kFog | kFar;  // stale flags go, others stay
        g_visible.nodeCount = 0;
        ViewNodeVisible(&node);
        EXPECT_EQ(node.flags, OCTREE_NODE_FULL_VISIBILITY | c.flags);
        // Every case is listed, whatever flags it ends with.
        ASSERT_EQ(g_visible.nodeCount, 1u);
        EXPECT_EQ(g_visible.nodes[0], &node);
    }
    OctreeNode empty = GeometryLeaf({0, 0, 4990}, 15);
    empty.geometry.vertexCount = 0;
    empty.flags = kFog | kFar;
    // A node with no vertices loses both distance flags and gains none, even at 4990 where
    // geometry would be beyond the fog.
    ViewNodeVisible(&empty);
    EXPECT_EQ(empty.flags, 0u);
}

TEST_F(VisibleNodes, TheListStopsAt1024Nodes)
{
    std::vector<OctreeNode> nodes(kMaxVisibleNodes + 1, OctreeNode{});
    for (OctreeNode& node : nodes)
        node.flags = OCTREE_NODE_BEYOND_FOG;
    for (OctreeNode& node : nodes)
        ViewNodeVisible(&node);
    EXPECT_EQ(g_visible.nodeCount, kMaxVisibleNodes);
    EXPECT_EQ(g_visible.nodes[kMaxVisibleNodes - 1], &nodes[kMaxVisibleNodes - 1]);
    EXPECT_EQ(nodes.back().flags, OCTREE_NODE_BEYOND_FOG);  // not touched at all
    EXPECT_EQ(nodes.front().flags, 0u);
    // Appending to a full list adds nothing and returns the count unchanged.
    EXPECT_EQ(ViewNodeAppend(&nodes.back()), kMaxVisibleNodes);

    OctreeNode** list = nullptr;
    u32_t count = 0;
    ViewGetVisibleNodes(&list, &count);
    // The pointer handed out is the global list itself, not a copy, so it changes with the next
    // frame's callbacks.
    EXPECT_EQ(list, g_visible.nodes);
    EXPECT_EQ(count, kMaxVisibleNodes);
}

TEST_F(VisibleNodes, CheckedCallbackListsOnlyNodesFlaggedForFullVisibility)
{
    OctreeNode plain = {}, flagged = {};
    flagged.flags = OCTREE_NODE_FULL_VISIBILITY;
    // The checked callback skips nodes without OCTREE_NODE_FULL_VISIBILITY.
    ViewNodeVisibleChecked(&plain);
    EXPECT_EQ(g_visible.nodeCount, 0u);
    ViewNodeVisibleChecked(&flagged);
    ASSERT_EQ(g_visible.nodeCount, 1u);
    EXPECT_EQ(g_visible.nodes[0], &flagged);
    // ViewNodeAppend does not look at the flags and returns the new count.
    EXPECT_EQ(ViewNodeAppend(&plain), 2u);
}

TEST_F(VisibleNodes, WaterNodesAddUpAndGiveTheNearestDistance)
{
    // dry is copied before the water counts are set, so it adds nothing to the total.
    OctreeNode nearNode = GeometryLeaf({0, 0, 100}, 15), farNode = GeometryLeaf({0, 0, 1000}, 15), dry = nearNode;
    nearNode.waterSquareCount = 3;
    farNode.waterSquareCount = 4;
    ViewNodeVisible(&farNode);
    ViewNodeVisible(&nearNode);
    ViewNodeVisible(&dry);
    EXPECT_EQ(g_visible.waterTotal, 7u);
    // 100 to the centre less half the diagonal of the 20-unit cube
    EXPECT_NEAR(g_visible.nearestWater, 100.0f - 10.0f * std::sqrt(3.0f), 1e-3f);

    OctreeNode around = GeometryLeaf({0, 0, 5}, 15);
    around.waterSquareCount = 1;
    ViewNodeVisible(&around);
    // The eye lies inside this box: 5 - 17.3 would be negative, and the nearest water distance is
    // held at zero instead.
    EXPECT_EQ(g_visible.nearestWater, 0.0f);
}

TEST_F(VisibleNodes, StampedCallbacksVisitOncePerStampAndGatherTileMasks)
{
    g_map.octreeVisitMark = 5;
    OctreeNode node = {};
    node.planeMask = 0x80;  // left from an older stamp
    // The first visit under mark 5 lists the node, records the mark and replaces the old 0x80 mask
    // with 2; the second under the same mark only ORs in 4, giving 6, and does not list it again.
    ViewNodeVisibleStamped(&node, 2);
    ViewNodeVisibleStamped(&node, 4);
    EXPECT_EQ(g_visible.nodeCount, 1u);
    EXPECT_EQ(node.queryStamp, 5u);
    EXPECT_EQ(node.planeMask, 6u);

    g_map.octreeVisitMark = 6;
    // A new mark lists the node once more and starts its mask afresh from 1.
    ViewNodeVisibleStamped(&node, 1);
    EXPECT_EQ(g_visible.nodeCount, 2u);
    EXPECT_EQ(node.planeMask, 1u);

    OctreeNode plain = {};
    // The checked variant records the stamp and the mask even for a node it does not list.
    ViewNodeVisibleCheckedStamped(&plain, 8);
    EXPECT_EQ(g_visible.nodeCount, 2u);  // not flagged for full visibility: not listed
    EXPECT_EQ(plain.queryStamp, 6u);
    EXPECT_EQ(plain.planeMask, 8u);
}

}  // namespace
