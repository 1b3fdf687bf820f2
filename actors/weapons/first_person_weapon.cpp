#include "actors/weapons/first_person_weapon.h"

#include "actors/actor.h"
#include "core/sound/sound_system.h"
#include "scene/passes/scene_passes.h"
#include "scene/views/first_person_view.h"

void FirstPersonWeaponUpdate(Actor& player)
{
    FirstPersonViewState& view = g_firstPersonView;
    // One press cycles the magazines once. A reload begun from outside cycled them at its start:
    // the view's reload shown for it afterwards (back in first person) ends without a second. One
    // begun in first person is cycled by the view's reload's end; seen from outside, the view is
    // not drawn and its reload never ends, so the body's reload's end cycles them.
    if (player.reloading)
        view.bodyReloadSeen = true;
    if (view.reloadEnded) {
        view.reloadEnded = false;
        if (!view.reloadCycled) {
            view.reloadCycled = true;
            player.ReloadWeapon();
        }
    }
    if (view.bodyReloadSeen && !player.reloading && !view.reloadCycled && !ScenePassFirstPersonShown()) {
        view.reloadCycled = true;
        player.ReloadWeapon();
        view.reloading = false;
    }
    if (!player.reloading && !view.reloading) {
        view.reloadCycled = false;
        view.bodyReloadSeen = false;
    }
    SoundPlayerRequests& posted = g_sound.playerRequests;
    for (s32_t i = 0; i < SOUND_PLAYER_REQUESTS; ++i) {
        if (view.soundRequests.request[i])
            posted.request[i] = 1;
    }
    if (view.aimIndexSet)
        posted.aimIndex = view.soundRequests.aimIndex;
    view.soundRequests = {};
    view.aimIndexSet = false;
}
