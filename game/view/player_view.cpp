#include "game/view/player_view.h"

#include "actors/actor.h"
#include "actors/trace_material.h"
#include "actors/weapons/weapon.h"
#include "core/frame_view.h"
#include "game/game_state.h"
#include "game/player/game_water.h"
#include "map/land_maps/water_layers.h"
#include "map/trace/map_trace.h"
#include "map/materials/material.h"

namespace {
float g_playerModeModifier = 0.0f;

// The footstep sets of the map's water: those of the first water layer that names a material.
SurfaceSounds* WaterSurfaceSounds()
{
    WaterLayer* layers = MapGetWaterLayers();
    for (int i = 0; layers && i < MAP_WATER_LAYER_COUNT; ++i) {
        if (layers[i].material)
            return &layers[i].material->surface;
    }
    return nullptr;
}

// The weapon the last switch put away: the one of the slot left, while that slot still holds one.
Weapon* WeaponPutAway(const Actor& player)
{
    const u8_t slot = player.previousSlot;
    if (slot >= kActorWeaponSlots || slot == player.selectedSlot)
        return nullptr;
    return player.weapons[slot];
}

}  // namespace

float* GameGetViewPos()
{
    return g_frameView.viewPos;
}

float GameGetPlayerModeModifier()
{
    return g_playerModeModifier;
}

void GameSetPlayerModeModifier(float modifier)
{
    g_playerModeModifier = modifier;
}

float GameGetYaw()
{
    return g_frameView.yaw;
}

float GameGetPitch()
{
    return g_frameView.pitch;
}

void GameSetYaw(float yaw)
{
    g_frameView.yaw = yaw;
}

void GameSetYawPitch(float yaw, float pitch)
{
    GameSetYaw(yaw);
    GameSetPitch(pitch);
}

void GameSetPitch(float pitch)
{
    g_frameView.pitch = pitch;
}

PlayerSoundView& GamePlayerSoundView()
{
    return g_frameView.sound;
}

void GameWritePlayerSoundView(bool simulated)
{
    PlayerSoundView& view = g_frameView.sound;
    const Actor* player = PlayerActor();
    // The mode the body showed this frame: -1 while he stands still (or jumps), which neither set of
    // footsteps answers.
    view.motionState = player && simulated ? player->GetShownMode() : ACTOR_MOVE_IDLE;
    // Crouched, prone: prone and not crouched steps with the surface's third set.
    view.movementFlags[0] = player && player->crouched ? 1 : 0;
    view.movementFlags[1] = player && player->prone ? 1 : 0;
    view.currentVehicle = player ? g_game.playerVehicle : nullptr;
    u32_t surface = 0;
    view.viewUnderWater = GameIsViewUnderWater(&surface);
    view.waterSurface = WaterSurfaceSounds();
    view.currentWeapon = player ? player->WeaponInHand() : nullptr;
    view.holsteredWeapon = player ? WeaponPutAway(*player) : nullptr;
}

SurfaceSounds* GameTraceSurfaceBelow(const float* from, float distance)
{
    MapTraceInfo info;
    // The land layer at the hit names a land face's material by its texture.
    info.flags = TRACE_TILED | TRACE_OBJECTS | TRACE_VEGLAYER;
    info.objOptions = OBJTRACE_MATERIAL;
    info.objMaterial = nullptr;
    info.ignoreObject = g_frameView.player;
    info.hitObject = nullptr;
    info.hitMapMesh = nullptr;
    info.resultKind = TRACE_RESULT_NONE;
    info.hitMesh = nullptr;
    info.vegetationLayer = 0;
    const float end[3] = {from[0], from[1] - distance, from[2]};
    Material* material = nullptr;
    if (MapTrace(from, end, &info) || WorldTraceIndoor(from, end, &info))
        material = TraceHitMaterial(info);
    g_frameView.sound.surfaceBelowViewer = material ? &material->surface : nullptr;
    return g_frameView.sound.surfaceBelowViewer;
}

EngineString& GameCurrentMapName()
{
    return g_frameView.mapName;
}
