// The game's holders of the mission's envelopes and objects: a pointer kept from one frame to the next
// (the player's object in use, the command menu's soldier, the satellite view's selection, the
// player's vehicle, the camera's link, ...) is let go when what it points at is retired or deleted,
// on whatever road: a soldier or a handler taking the weapon, a savegame's or a restart's hand-over,
// a script, the leave. The envelopes' and the objects' forget hooks call these two functions.
#pragma once

class DynamicObject;
class Envelope;

// Sets the envelopes' and the objects' forget hooks to the two functions below: the program's start
// calls it before anything is loaded, and so does every program that plays missions without it (the
// test programs).
void GameSetForgetHooks();

// The player's object in use (with its pending use and target selection), the command menu's opening
// pick, target and dynamic items, the satellite view's selected soldier, the cursor pick's fixed
// answer, every soldier's path follower and the mission script's command cells let the envelope go.
void GameForgetEnvelope(const Envelope* envelope);
// The player's sound view (vehicle, weapon in hand, weapon being put away), the player's vehicle, the
// command menu's soldier and the items' objects, the first-person view's last weapon, the Tesk actor,
// the camera's link (the render camera's node with it when the object carried it) and the records of
// the last hit, AI event and grenade, and every AI interface's object to take and fixed weapon let the
// object go. The player's object is not among them: only
// the leave (its own step, after the unload) and the player's assembly delete it, and each sets it
// anew there.
void GameForgetObject(const DynamicObject* object);
