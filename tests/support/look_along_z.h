// The camera and the game's view point put at a point, looking along +z with a quarter-turn field of
// view: what the sight tests and the cursor pick see from there.
#pragma once
#include "game/view/player_view.h"
#include "platform/d3dx8_math.h"
#include "render/camera.h"
#include "scene/views/frustum_ray.h"

inline void LookAlongZFrom(Vector3 eye)
{
    CameraBuildViewMatrix(&g_camera.view, &g_camera.world, eye.x, eye.y, eye.z, 0.0f, 0.0f, 0.0f);
    D3DXMatrixPerspectiveFovLH(&g_camera.projection, D3DX_PI / 2, 4.0f / 3.0f, 0.2f, 1000.0f);
    CameraExtractAxes();
    FrustumBuildBox();
    float* view = GameGetViewPos();
    view[0] = eye.x;
    view[1] = eye.y;
    view[2] = eye.z;
}
