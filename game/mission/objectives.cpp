/*
 * Keeps mission objectives as boolean console variables, found by number through their formatted
 * name. A number without a boolean variable reads as false, and no setter changes anything for it.
 * Capture and restore turn the variables into a byte list and back. The pose passes walk the AI's
 * envelope list and skip disabled or destroyed envelopes. The store pass is throttled by a tick
 * clock that EnvelopesPoseStoreReset returns to "never stored".
 */
#include "game/mission/objectives.h"

#include <cstdio>

#include "ai/soldier/ai_state.h"
#include "ai/envelopes/envelope.h"
#include "core/console/console_var.h"
#include "platform/win32.h"

ConsoleVar gb_objective0("gb_objective0", CVAR_BOOL, "false");
ConsoleVar gb_objective1("gb_objective1", CVAR_BOOL, "false");
ConsoleVar gb_objective2("gb_objective2", CVAR_BOOL, "false");
ConsoleVar gb_objective3("gb_objective3", CVAR_BOOL, "false");
ConsoleVar gb_objective4("gb_objective4", CVAR_BOOL, "false");
ConsoleVar gb_objective5("gb_objective5", CVAR_BOOL, "false");
ConsoleVar gi_objectivecnt("gi_objectivecnt", CVAR_INT, "6");

namespace {

constexpr u32_t kPoseStoreIntervalMs = 1500;

bool g_poseStored = false;
u32_t g_poseStoreTick = 0;

// A variable of that name that is not boolean counts as absent, so the objective functions never
// change a variable of another type.
ConsoleVar* ObjectiveVariable(s32_t n)
{
    char name[32];
    std::snprintf(name, sizeof name, "gb_objective%d", static_cast<int>(n));
    ConsoleVar* cvar = CVarListFind(name);
    return cvar && cvar->type == CVAR_BOOL ? cvar : nullptr;
}

template <typename Pass>
void ForEachPosedEnvelope(Pass pass)
{
    for (Envelope* envelope : g_ai.envelopes) {
        if (envelope && !envelope->disabled && !envelope->IsDestroyedState())
            pass(envelope);
    }
}

}  // namespace

ConsoleVar* ObjectiveComplete(s32_t n)
{
    ConsoleVar* cvar = ObjectiveVariable(n);
    if (cvar)
        cvar->SetBool(true);
    return cvar;
}

bool ObjectiveGet(s32_t n)
{
    const ConsoleVar* cvar = ObjectiveVariable(n);
    return cvar && cvar->Bool();
}

void ObjectivesReset()
{
    for (s32_t n = 0; n < OBJECTIVE_NUMBERS; ++n) {
        if (ConsoleVar* cvar = ObjectiveVariable(n))
            cvar->SetBool(false);
    }
}

std::vector<u8_t> ObjectivesCapture()
{
    std::vector<u8_t> states;
    for (s32_t n = 0; n < OBJECTIVE_NUMBERS; ++n) {
        if (const ConsoleVar* cvar = ObjectiveVariable(n)) {
            // The list grows only up to the highest number found. For example, variables 0 to 5
            // give six entries, and any gap between found numbers stays 0.
            states.resize(static_cast<size_t>(n) + 1, 0);
            states[static_cast<size_t>(n)] = cvar->Bool() ? 1 : 0;
        }
    }
    return states;
}

void ObjectivesRestore(const std::vector<u8_t>& states)
{
    for (s32_t n = 0; n < OBJECTIVE_NUMBERS; ++n) {
        if (ConsoleVar* cvar = ObjectiveVariable(n))
            cvar->SetBool(static_cast<size_t>(n) < states.size() && states[static_cast<size_t>(n)] != 0);
    }
}

void EnvelopesStorePose()
{
    const u32_t now = GetTickCount();
    // The unsigned subtraction keeps the interval right when the tick counter wraps. For example,
    // after a store at 1000, a call at 2000 (1000 ms later) returns, and one at 2600 stores. The
    // first call after a reset always stores.
    if (g_poseStored && now - g_poseStoreTick < kPoseStoreIntervalMs)
        return;
    ForEachPosedEnvelope([](Envelope* envelope) { envelope->StoreObjectPose(); });
    g_poseStored = true;
    g_poseStoreTick = now;
}

void EnvelopesApplyStoredPose()
{
    ForEachPosedEnvelope([](Envelope* envelope) { envelope->ApplyObjectPose(); });
}

void EnvelopesRestorePose()
{
    ForEachPosedEnvelope([](Envelope* envelope) { envelope->RestoreObjectPose(); });
}

void EnvelopesPoseStoreReset()
{
    g_poseStored = false;
    g_poseStoreTick = 0;
}
