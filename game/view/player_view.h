// The game's side of the player's view: the setters and getters of the view angles and position,
// the player's sound view and the map name. The values live in the frame view (core/frame_view.h),
// where the subsystems below read them; the player control writes them through these functions.
#pragma once
#include "core/strings/engine_string.h"
#include "core/frame_view.h"
#include "core/types.h"

// The viewer position shared by sound, world rendering and the object model.
float* GameGetViewPos();
float GameGetPlayerModeModifier();
void GameSetPlayerModeModifier(float modifier);

// View angles in radians (yaw about the vertical axis, pitch about the side axis).
float GameGetYaw();
float GameGetPitch();
void GameSetYaw(float yaw);
void GameSetPitch(float pitch);
void GameSetYawPitch(float yaw, float pitch);

PlayerSoundView& GamePlayerSoundView();
// Writes what the player's own sounds read of the player and the game this frame: his shown movement
// mode and stance, the vehicle he sits in, the view under water with the map's water sounds, the
// weapon in hand and the one last put away. The game frame calls it last, so that the sound update
// right after it meets no object retired since. A frame that did not simulate (a script's camera
// shot, a screen holding the game) shows him standing: his body took no step, and the steps of the
// last simulated frame would go on at their pace through it.
void GameWritePlayerSoundView(bool simulated);
// The footstep sets of the surface met by a trace from the point straight down over the distance
// (map, then indoor meshes): the hit object's material, or that of the hit map mesh's texture; null
// when nothing with a material is met. Also kept as surfaceBelowViewer.
SurfaceSounds* GameTraceSurfaceBelow(const float* from, float distance);

// The name of the map being played (the mission start sets it; message voices read it).
EngineString& GameCurrentMapName();
