/*
 * Clears every game-side pointer that still refers to an envelope or dynamic object being retired
 * or deleted, so that no holder keeps pointing at it into the next frame. GameSetForgetHooks
 * registers the two forget functions with the envelope and object systems, which then call them
 * with the item that is going away. Each function compares the item by address with each holder it
 * knows and nulls the matches. It then hands the item on to the path followers, the mission script
 * reader or the AI interfaces, which clear their own references.
 */
#include "game/object_holders.h"

#include "actors/vehicles/vehicle.h"
#include "actors/weapons/projectile.h"
#include "actors/weapons/weapon.h"
#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_retire.h"
#include "ai/msal/msal_reader.h"
#include "ai/soldier/ai_events.h"
#include "ai/soldier/ai_interface.h"
#include "ai/soldier/path_follower.h"
#include "core/frame_view.h"
#include "game/game_state.h"
#include "game/mission_objects/player_assembly.h"
#include "game/player/command_keys.h"
#include "game/player/command_menu.h"
#include "game/player/cursor_pick.h"
#include "game/player/player_control_state.h"
#include "game/view/camera_link.h"
#include "game/view/game_hits.h"
#include "game/view/satellite_view.h"
#include "render/camera.h"
#include "scene/views/first_person_view.h"
#include "world/objects/dynamic_object.h"

namespace {

// Nulls the holder only when it points at the gone item. The holder is compared after a cast to
// the gone item's type, so that a holder of a related class, such as the player's vehicle, is
// compared as the same kind of pointer.
template <typename Held, typename Gone>
void Forget(Held*& holder, const Gone* gone)
{
    if (holder && static_cast<const Gone*>(holder) == gone)
        holder = nullptr;
}

}  // namespace

void GameSetForgetHooks()
{
    EnvelopeSetForgetHook(GameForgetEnvelope);
    DynObjectSetForgetHook(GameForgetObject);
}

void GameForgetEnvelope(const Envelope* envelope)
{
    if (!envelope)
        return;
    PlayerControlState& control = g_playerControl;
    // The pending use and the target mode belong to the object in use, so they are reset together
    // with it.
    if (control.objectInUse == envelope) {
        // A soldier waiting for an order is waited for no more.
        control.objectInUse = nullptr;
        control.usePending = 0;
        control.pendingTargetMode = -1;
    }
    Forget(g_commandMenuCalls.startedFor, envelope);
    CommandMenu& menu = g_commandMenu;
    Forget(menu.target, envelope);
    for (CMItem* item : menu.slots) {
        if (item)
            Forget(item->owner, envelope);
    }
    SatelliteViewState& satellite = g_satelliteView;
    // The selection flags describe the selected soldier, so they are cleared together with it.
    if (satellite.selected && static_cast<const Envelope*>(satellite.selected) == envelope) {
        satellite.selected = nullptr;
        satellite.soldierSelected = 0;
        satellite.orderPending = 0;
    }
    // GamePickObjectAtCursor returns the forced pick without any test, so leaving it set would
    // hand out the retired envelope.
    if (GamePickedObject() == envelope)
        GameSetPickedObject(nullptr);
    // A soldier walking to it and a mission script's command naming it.
    PathFollowerForgetEnvelope(envelope);
    MSALForgetEnvelope(envelope);
}

void GameForgetObject(const DynamicObject* object)
{
    if (!object)
        return;
    // The render camera's node may be the object's (the seat, the weapon's first-person camera, the
    // linked node): the controls set it again each frame from what is left.
    const bool carriedTheCamera = object == g_frameView.player ||
                                  object == static_cast<const DynamicObject*>(g_game.playerVehicle) ||
                                  object == g_frameView.sound.currentWeapon ||
                                  object == static_cast<const DynamicObject*>(g_firstPersonView.previousWeapon);
    // A linked camera is unlinked in full. Otherwise the render camera is reset only when the
    // object was one of the carriers above.
    if (GameLinkedCameraObject() == object)
        GameUnlinkCamera();
    else if (carriedTheCamera)
        RenderSetCameraObject(nullptr);
    PlayerSoundView& sound = g_frameView.sound;
    Forget(sound.currentVehicle, object);
    Forget(sound.currentWeapon, object);
    Forget(sound.holsteredWeapon, object);
    Forget(g_game.playerVehicle, object);
    Forget(g_firstPersonView.previousWeapon, object);
    Forget(g_commandMenuCalls.target, object);
    for (CMItem* item : g_commandMenu.slots) {
        if (item)
            Forget(item->view.target, object);
    }
    // GameForgetTeskActor only drops the pointer, because the caller is already deleting the
    // object.
    if (GameTeskActor() == object)
        GameForgetTeskActor();
    Forget(g_gameHits.lastProjectile, object);
    Forget(g_aiEvents.last.source, object);
    Forget(g_aiEvents.lastGrenade.leftOut, object);
    AIForgetObject(object);
}
