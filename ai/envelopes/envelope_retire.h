// A handler may take away an envelope while its own event runs (a weapon taken by "OnInteract" or
// "OnCollision" loses its envelope), and the code that fired the event may still reach it when the
// event returns. While an event runs or a scope is held, EnvelopeRetire takes the envelope out of the
// table and keeps it, retired, until the outermost scope closes; with none held it is deleted at once.
// A retired envelope fires no more events.
#pragma once

class Envelope;

void EnvelopeRetire(Envelope* envelope);
bool EnvelopeRetired(const Envelope* envelope);

// The holders of the envelopes (the player's object in use, the command menu, the satellite view's
// selection, the soldiers' path followers, the mission script's cells) let go of an envelope when it
// is retired or deleted, whatever road retires or deletes it:
// the function set here is called with it then, while it still stands. It compares the pointer and
// reads nothing of the envelope. One function; null sets none.
using EnvelopeForgetFn = void (*)(const Envelope* envelope);
void EnvelopeSetForgetHook(EnvelopeForgetFn hook);

class EnvelopeEventScope {
public:
    EnvelopeEventScope();
    ~EnvelopeEventScope();
    EnvelopeEventScope(const EnvelopeEventScope&) = delete;
    EnvelopeEventScope& operator=(const EnvelopeEventScope&) = delete;
};
