// The player's use of objects: while "quickmode" is held the weapon is lowered and a "fire" click
// uses what lies under the cursor. A near object (closer than 50 units) gets its "OnInteract" and
// the plug-ins the object-use event; a soldier is picked for an order, however far; a click on
// nothing looks for a wire in sight and cuts it while wire cutting is on.
#pragma once
#include "core/types.h"

class DynamicObject;
class Envelope;

// The envelope event index of "OnInteract", and the action code of the object-use event.
constexpr s32_t kEventOnInteract = 8;
// Squared distance from which an object is too far to use.
constexpr float kObjectUseRangeSq = 2500.0f;

// The "fire" click under way, as its press found the use mode (PlayerControlState::useClick): the
// raised binocular's, else "quickmode" held. A click pressed in the use mode is a use whenever its
// release comes: at a low frame rate the release reaches the control a frame after the press, when the
// use key may be up already. Until then the use mode stays on, so the lowered weapon does not fire
// either. A click pressed outside it fired: the use key pressed before its release lowers the weapon,
// but the release uses nothing.
enum UseClick : u8_t {
    USE_CLICK_NONE = 0,  // "fire" is up
    USE_CLICK_FIRE,      // pressed outside the use mode
    USE_CLICK_USE,       // pressed in the use mode
};

// Once per frame from the player controls.
void ObjectUseUpdate();
// The button of a click pressed in the use mode is down (as this frame's object use saw it): the
// use mode stays on until its release, whatever the binocular's key does meanwhile, so that the
// lowered weapon fires nothing before the use.
bool ObjectUseClickHeld();
// A picked soldier asks for an order when his envelope's handler holds the member
// "defaultcondition": the use is then pending, and the command menu's pending target selection
// becomes that of the menu item whose index the member holds (none for an empty slot). False, and
// nothing changed, when the envelope asks for none.
bool ObjectUseDefaultCondition(const Envelope* envelope);
// The object the envelope is bound to, or null.
DynamicObject* ObjectUseBoundObject(const Envelope* envelope);
// Clears both highlights of the envelope's object (nothing for null).
void ObjectUseClearHighlights(const Envelope* envelope);
