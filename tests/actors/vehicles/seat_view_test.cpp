// What the player sees from each seat of the sample vehicles: the seat's node carries the view, so it
// must lie where the seated soldier's eyes are, inside his head; and looking ahead from there, the
// vehicle's own drawn meshes (those its part switches hide for him left out, the faces turned away
// from the eye culled as the mesh drawing culls them) stand in at most a third of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "actors/vehicles/boat.h"
#include "actors/vehicles/caterpillar.h"
#include "actors/vehicles/helicopter.h"
#include "platform/d3dx8_math.h"
#include "platform/test_clock.h"
#include "support/world_vectors.h"
#include "tests/actors/vehicles/vehicle_kinds_support.h"
#include "world/animation/anim_frame_position.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"

namespace {

// The seated player's picture: a field of view of a quarter turn over the height of the picture
// times its 4:3 shape, as the first-person view sets it up for an 800 x 600 window.
constexpr float kFieldOfView = 1.5707964f;
constexpr float kAspect = 4.0f / 3.0f;
constexpr int kColumns = 80;
constexpr int kRows = 60;
constexpr float kMostBlocked = 1.0f / 3.0f;
// Nearer than this to the eye nothing is drawn (the view's near distance is larger).
constexpr float kNearest = 0.05f;

using world_vectors::Apply;
using world_vectors::Text;

struct Ray {
    Vector3 from, along;
};

// Where the ray enters the box from outside (its distance), or a negative value when it misses it or
// starts inside it: from inside, every face of a closed box is turned away and culled.
float Entry(const Ray& ray, const Vector3& low, const Vector3& high)
{
    const float from[3] = {ray.from.x, ray.from.y, ray.from.z};
    const float along[3] = {ray.along.x, ray.along.y, ray.along.z};
    const float lo[3] = {low.x, low.y, low.z}, hi[3] = {high.x, high.y, high.z};
    float enter = -1e30f, leave = 1e30f;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(along[a]) < 1e-9f) {
            if (from[a] < lo[a] || from[a] > hi[a])
                return -1.0f;
            continue;
        }
        float t0 = (lo[a] - from[a]) / along[a], t1 = (hi[a] - from[a]) / along[a];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter > 0.0f && enter <= leave ? enter : -1.0f;
}

Ray ToLocal(const D3DXMATRIX& world, const Ray& ray)
{
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &world);
    return {Apply(inverse, ray.from, false), Apply(inverse, ray.along, true)};
}

// True when the ray meets a drawn, shown mesh of the node or of a node below it, but for those of the
// seated player's own body, which is not drawn in his view. The sample vehicles' meshes are boxes, so
// a mesh's own box is its shape.
bool Blocks(GraphNode* node, const Ray& ray, const GraphNode* body)
{
    if (node == body)
        return false;
    AnimMesh* mesh = node->GetAnimMesh();
    if (mesh && mesh->frames_c > 0) {
        D3DXMATRIX world;
        node->UpdateTransform(&world);
        const Ray local = ToLocal(world, ray);
        const u32_t frame = AnimFrameAt(mesh, node->frame).index;
        const MeshSettings* settings = node->GetMeshSettings();
        for (u32_t j = 0; j < node->FrameZeroMeshCount() && j < mesh->frames[frame].meshes_c; ++j) {
            if (settings && (settings[j].HiddenAt(0) || !(settings[j].ModeAt(0) & MESH_MODE_DRAWN)))
                continue;
            // A dummy marks a point: its pin is drawn only for the developer. The meshes of a frame may
            // share one vertex block, so a mesh's box is that of the corners its own faces name.
            const AnimFrameMesh& frameMesh = mesh->frames[frame].meshes[j];
            const AnimFaces* faces = mesh->GetMeshFaces(frame, j);
            const AnimVertexData* vertices = mesh->GetMeshVertices(frame, j);
            if (frameMesh.dummyFrame || frameMesh.faceCount == 0 || !faces || !vertices)
                continue;
            Vector3 low = {1e30f, 1e30f, 1e30f}, high = {-1e30f, -1e30f, -1e30f};
            for (u32_t k = 0; k < faces->count * 3; ++k) {
                if (faces->indices[k] >= vertices->count)
                    continue;
                const Vector3 p = vertices->Position(faces->indices[k]);
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
            }
            if (low.x <= high.x && Entry(local, low, high) > kNearest)
                return true;
        }
    }
    for (s32_t i = 0; i < node->GetChildCount(); ++i) {
        if (Blocks(node->GetChild(i), ray, body))
            return true;
    }
    return false;
}

// The share of the picture's points, looking straight ahead from the seat's node as the camera linked
// to it does (down the node's -z, its +y up, its -x to the right), whose rays meet the vehicle or what
// rides in it.
float BlockedShare(Vehicle* vehicle, GraphNode* seatNode, const GraphNode* body)
{
    D3DXMATRIX node;
    seatNode->UpdateTransform(&node);
    const Vector3 eye = Apply(node, {0.0f, 0.0f, 0.0f}, false);
    const Vector3 ahead = Apply(node, {0.0f, 0.0f, -1.0f}, true);
    const Vector3 up = Apply(node, {0.0f, 1.0f, 0.0f}, true);
    const Vector3 right = Apply(node, {-1.0f, 0.0f, 0.0f}, true);
    const float tanUp = std::tan(kFieldOfView / kAspect / 2.0f), tanRight = tanUp * kAspect;
    int blocked = 0;
    for (int row = 0; row < kRows; ++row) {
        const float v = tanUp * (1.0f - 2.0f * (row + 0.5f) / kRows);
        for (int column = 0; column < kColumns; ++column) {
            const float u = tanRight * (2.0f * (column + 0.5f) / kColumns - 1.0f);
            const Vector3 along = {ahead.x + u * right.x + v * up.x, ahead.y + u * right.y + v * up.y,
                                   ahead.z + u * right.z + v * up.z};
            blocked += Blocks(vehicle->GetRootNode(), {eye, along}, body);
        }
    }
    return static_cast<float>(blocked) / (kRows * kColumns);
}

// The node of the vehicle's graph with the given name, or none.
GraphNode* NodeNamed(GraphNode* node, const char* name)
{
    if (std::string(node->GetName()) == name)
        return node;
    for (s32_t i = 0; i < node->GetChildCount(); ++i) {
        if (GraphNode* found = NodeNamed(node->GetChild(i), name))
            return found;
    }
    return nullptr;
}

class SeatView : public vehicle_test::VehicleFixture {
protected:
    void SetUp() override
    {
        VehicleFixture::SetUp();
        PlatformTestClockStart(600000);
    }
    void TearDown() override
    {
        VehicleFixture::TearDown();
        PlatformTestClockStop();
    }
    // The player in each seat in turn (soldiers hold the seats before it while he takes it, then
    // leave), his seated body posed; the view from the seat's node checked. A vehicle with a closed
    // cabin names the node that holds it: his seated head must lie inside it, under its roof, as the
    // picture from outside shows him sitting in it.
    void CheckEverySeat(Vehicle* vehicle, const char* cabinNode = nullptr)
    {
        vehicle->SetRotation({0.0f, 0.6f, 0.0f});
        DynObjectAdd(vehicle);
        vehicle->Update();
        ASSERT_GT(vehicle->seatCount, 0);
        const Vector3 at = vehicle->GetPosition();
        for (s32_t s = 0; s < vehicle->seatCount; ++s) {
            SCOPED_TRACE(std::string(vehicle->name.Text()) + ", seat " + std::to_string(s));
            std::vector<Actor*> before;
            for (s32_t b = 0; b < s; ++b) {
                before.push_back(Soldier({at.x + 30.0f, at.y, at.z + 10.0f * b}, "soldier"));
                before.back()->TakeItem(vehicle);
            }
            Actor* player = Soldier({at.x - 30.0f, at.y, at.z}, "player");
            g_frameView.player = player;
            ActorAnimationStep(player);
            player->TakeItem(vehicle);
            ASSERT_EQ(player->seat, &vehicle->seats[s]);
            for (Actor* soldier : before)
                soldier->LeaveVehicle();
            for (int step = 0; step < 4; ++step) {
                ActorAnimationStep(player);
                PlatformTestClockAdvance(50);
            }
            GraphNode* seatNode = vehicle->seats[s].attachNode;
            D3DXMATRIX node;
            seatNode->UpdateTransform(&node);
            const Vector3 eye = Apply(node, {0.0f, 0.0f, 0.0f}, false);
            EXPECT_TRUE(world_vectors::InsideDrawn(ActorHeadNode(player), eye, 0.25f))
                << "the seat's node, which carries his view, is at " << Text(eye)
                << "; wanted inside his seated head, drawn round "
                << Text(world_vectors::MiddleOf(ActorHeadNode(player)));
            if (cabinNode) {
                GraphNode* cabin = NodeNamed(vehicle->GetRootNode(), cabinNode);
                ASSERT_NE(cabin, nullptr) << "no node \"" << cabinNode << "\" in the vehicle";
                const Vector3 head = world_vectors::MiddleOf(ActorHeadNode(player));
                EXPECT_TRUE(world_vectors::InsideDrawn(cabin, head, 0.0f) &&
                            world_vectors::InsideDrawn(cabin, {head.x, head.y + 2.0f, head.z}, 0.0f))
                    << "his seated head, drawn round " << Text(head) << ", stands out of the cabin \"" << cabinNode
                    << "\"; wanted inside it, under its roof";
            }
            const float blocked = BlockedShare(vehicle, seatNode, ActorBodyNode(player));
            EXPECT_LE(blocked, kMostBlocked) << "the vehicle stands in " << blocked * 100.0f
                                             << "% of his picture looking ahead; wanted a third or less";
            player->LeaveVehicle();
            g_frameView.player = nullptr;
        }
    }
};

TEST_F(SeatView, FromEverySeatOfTheSampleVehiclesThePlayerLooksOutFromHisHead)
{
    CheckEverySeat(Jeep({100.0f, 0.0f, 50.0f}));
    CheckEverySeat(vehicle_test::SampleKind<Boat>("boat", {-100.0f, 0.0f, 50.0f}));
    CheckEverySeat(vehicle_test::SampleKind<Caterpillar>("tank", {100.0f, 0.0f, -150.0f}));
    CheckEverySeat(vehicle_test::SampleKind<Helicopter>("heli", {-100.0f, 0.0f, -150.0f}), "body");
    // The vehicles go with the test.
    vehicle_test::RemoveEveryVehicle();
}

}  // namespace
