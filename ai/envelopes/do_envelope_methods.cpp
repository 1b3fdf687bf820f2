// The object envelope's script methods that rule scripts and the soldier commands call: orders to the
// soldier, reports by radio subtitle, behaviour profiles and the object's own state.
#include <cstdio>
#include <cstring>
#include "core/strings/text_case.h"

#include "actors/actor.h"
#include "actors/ai_entity.h"
#include "ai/soldier/ai_interface.h"
#include "ai/soldier/ai_state.h"
#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_args.h"
#include "ai/soldier/path_follower.h"
#include "ai/rules/rules.h"
#include "ai/rules/script_events.h"
#include "core/console/console.h"
#include "core/random.h"
#include "gui/screens/gui_in_game.h"
#include "platform/win32.h"
#include "world/nodes/graph_node.h"
#include "world/objects/graph_obj.h"

namespace {

// How long each radio subtitle from Say stays on screen, in milliseconds; it is passed straight to
// GuiShowSubtitle.
constexpr u32_t kSubtitleMs = 1500;
// Colour stamped on each enemy envelope that ReportSight marks, together with its delayed start
// time and the marking envelope.
constexpr u32_t kSightColour = 0xFF00FF00;

// A uniform value in [low, high].
float Uniform(float low, float high)
{
    // EngineRand divided by ENGINE_RAND_MAX gives a fraction in [0, 1], which is scaled into the
    // range; with low -10 and high 10, a fraction of 0.25 gives -10 + 20 * 0.25 = -5.
    return low + (high - low) * (static_cast<float>(EngineRand()) / ENGINE_RAND_MAX);
}

// The envelope of that name in the table (length first, then without regard to case).
Envelope* FindEnvelope(const char* name)
{
    // The stored length is compared first, so the case-blind comparison runs only for entries of
    // the same length; empty table slots are null and skipped.
    const u32_t length = static_cast<u32_t>(std::strlen(name));
    for (Envelope* envelope : g_ai.envelopes) {
        if (envelope && envelope->name.Length() == length && CompareNoCase(envelope->name.Text(), name) == 0)
            return envelope;
    }
    // Null when no slot matches; ReportStatus then treats that code as having no ready
    // interaction.
    return nullptr;
}

// Sets the soldier's behaviour mode and runs the rules of that profile alone.
void SetBehaviour(const DOEnvelope* envelope, s32_t mode, const char* ruleFile)
{
    // Without a bound actor or an AI interface nothing changes, not even the mode.
    const Actor* actor = envelope->BoundActor();
    AIInterface* ai = actor ? actor->ai : nullptr;
    if (!ai)
        return;
    // The mode is stored before the rule set is checked, so a soldier without rules still takes
    // the new mode.
    ai->behaviourMode = mode;
    if (!ai->ruleSet)
        return;
    // Every rule is disabled first, so afterwards only the profile file's rules are active and
    // none is left over from the previous profile.
    ai->ruleSet->SelectDisableAll();
    ai->ruleSet->LoadActiveRules(ruleFile);
}

}  // namespace

void DOEnvelope::Say(const char* textKey) const
{
    // The speaker is the display name when one is set, else the bound object's name, else an empty
    // string when no object is bound.
    const char* speaker = displayName.Length() > 0 ? displayName.Text() : (object ? object->name.Text() : "");
    GuiShowSubtitle(speaker, textKey, kSubtitleMs);
}

void DOEnvelope::IsPlayer(ScriptArgWord*)
{
    // True only when an object is bound and it is the player's actor; the object check keeps a
    // null object from matching a null player.
    g_scriptResult.asBool = object && object == static_cast<DynamicObject*>(PlayerActor()) ? 1 : 0;
}

void DOEnvelope::IsDestroyed(ScriptArgWord*)
{
    // With no object bound, the script result is left as it was.
    if (!object)
        return;
    // An actor reports its death flag; any other object reports the flag that Destroy sets.
    if (const Actor* actor = BoundActor())
        g_scriptResult.asBool = actor->isDead ? 1 : 0;
    else
        g_scriptResult.asBool = destroyed;
}

void DOEnvelope::Destroy(ScriptArgWord*)
{
    // Sets the same two flags as the base Envelope::Destroy, and also clears the decals when the
    // object is a graphic object.
    destroyed = 1;
    disabled = 1;
    if (GraphObj* graphic = dynamic_cast<GraphObj*>(object))
        graphic->ClearDecals();
}

void DOEnvelope::LockTarget(ScriptArgWord* args)
{
    Actor* actor = BoundActor();
    DynamicObject* other = args ? static_cast<DynamicObject*>(args[0]) : nullptr;
    // Only another actor that has an AI interface can be locked on; any other argument is ignored
    // without a message.
    if (!actor || !actor->ai || !other || other->GetTypeId() != OBJECT_TYPE_ACTOR)
        return;
    AIInterface* target = static_cast<Actor*>(other)->ai;
    if (target)
        actor->ai->LockOnInterface(target);
}

void DOEnvelope::MoveTo(ScriptArgWord* args)
{
    Actor* actor = BoundActor();
    const Vector3* point = args ? static_cast<const Vector3*>(args[0]) : nullptr;
    if (!actor || !actor->ai || !point)
        return;
    // The rotation speed is reset before each move order, as RotateToPoint also does.
    if (AIEntity* entity = actor->GetAIEntity())
        entity->ResetRotationSpeed();
    // Each axis is scattered by up to 10 units either way, so (100, 0, 50) may become (104.2,
    // -3.1, 47.5); soldiers sent to the same point usually get different goals.
    Vector3 target = *point;
    target.x += Uniform(-10.0f, 10.0f);
    target.y += Uniform(-10.0f, 10.0f);
    target.z += Uniform(-10.0f, 10.0f);
    actor->ai->MoveToObject(target);
}

void DOEnvelope::Print(ScriptArgWord*)
{
    ::ConPrint(4, "%s: %u\n", name.Text(), static_cast<unsigned>(GetTickCount()));
}

void DOEnvelope::Hold(ScriptArgWord*)
{
    Actor* actor = BoundActor();
    if (actor && actor->ai)
        actor->ai->HoldOrder();
}

void DOEnvelope::RotateToPoint(ScriptArgWord* args)
{
    Actor* actor = BoundActor();
    if (!actor || !actor->ai)
        return;
    if (AIEntity* entity = actor->GetAIEntity())
        entity->ResetRotationSpeed();
    // The arguments are passed on unread; the AI interface decodes them itself.
    actor->ai->RotateToPoint(args);
}

void DOEnvelope::Take(ScriptArgWord* args)
{
    Actor* actor = BoundActor();
    Envelope* other = EnvelopeFromWord(args ? args[0] : nullptr);
    // Take hands the item straight to the actor and needs no AI interface, while TakeObject gives
    // an order through the AI and does need one; both accept only object envelopes.
    if (!actor || !other || other->kind != ENVELOPE_KIND_OBJECT)
        return;
    if (DynamicObject* item = static_cast<DOEnvelope*>(other)->object)
        actor->TakeItem(item);
}

void DOEnvelope::TakeObject(ScriptArgWord* args)
{
    Actor* actor = BoundActor();
    Envelope* other = EnvelopeFromWord(args ? args[0] : nullptr);
    if (!actor || !actor->ai || !other || other->kind != ENVELOPE_KIND_OBJECT)
        return;
    if (DynamicObject* item = static_cast<DOEnvelope*>(other)->object)
        actor->ai->TakeObjectOrder(item);
}

void DOEnvelope::HasItem(ScriptArgWord* args)
{
    const Actor* actor = BoundActor();
    const char* itemName = args ? static_cast<const char*>(args[0]) : nullptr;
    if (!actor || !itemName)
        return;
    // The item is looked up by name; with no actor or no name, the result is left untouched.
    g_scriptResult.asBool = actor->HasItem(itemName) ? 1 : 0;
}

void DOEnvelope::ExecParticleSet(ScriptArgWord* args)
{
    const char* setName = args ? static_cast<const char*>(args[0]) : nullptr;
    if (!object || !setName || !*setName)
        return;
    // Root and plain graphic type ids are excluded before the cast; only the other graphic objects
    // run the particle set.
    if (object->GetTypeId() == OBJECT_TYPE_ROOT || object->GetTypeId() == OBJECT_TYPE_GRAPHIC)
        return;
    if (GraphObj* graphic = dynamic_cast<GraphObj*>(object))
        graphic->ExecParticleSet(setName);
}

void DOEnvelope::SetFrame(ScriptArgWord* args)
{
    const s32_t* frame = args ? static_cast<const s32_t*>(args[0]) : nullptr;
    GraphObj* graphic = dynamic_cast<GraphObj*>(object);
    if (!graphic || !frame)
        return;
    // The script passes an integer frame; each node with an animated mesh is set to it as a float,
    // and other nodes are left alone.
    const float value = static_cast<float>(*frame);
    graphic->ForEachNode([value](GraphNode* node) {
        if (node->GetAnimMesh())
            node->SetFrame(value);
    });
}

void DOEnvelope::LockTargetOrMoveTo(ScriptArgWord* args)
{
    if (!BoundActor())
        return;
    const EnvelopeTarget* target = args ? static_cast<const EnvelopeTarget*>(args[0]) : nullptr;
    // An actor object is locked on; any other object is taken through its envelope, because
    // TakeObject expects an envelope word and not an object.
    if (target && target->tag == ENVELOPE_TARGET_OBJECT && target->object) {
        if (target->object->GetTypeId() == OBJECT_TYPE_ACTOR) {
            ScriptArgWord word = target->object;
            LockTarget(&word);
        } else {
            ScriptArgWord word = static_cast<ScriptObject*>(target->object->envelope);
            TakeObject(&word);
        }
    } else if (target && target->tag == ENVELOPE_TARGET_POINT) {
        ScriptArgWord word = const_cast<Vector3*>(&target->point);
        MoveTo(&word);
    }
    // An order by hand: the running mission-script command is not completed by it.
    msalNotifyPending = 0;
}

void DOEnvelope::SetBehavRecon(ScriptArgWord*)
{
    // The three profiles store modes 2, 3 and 0, each together with its own rule file.
    SetBehaviour(this, 2, "Dravnik_recon.txt");
}

void DOEnvelope::SetBehavAggres(ScriptArgWord*)
{
    SetBehaviour(this, 3, "Dravnik_agressive.txt");
}

void DOEnvelope::SetBehavNormal(ScriptArgWord*)
{
    SetBehaviour(this, 0, "Dravnik_rulez.txt");
}

// The two pose-lock bytes are the actor's crouched and prone flags: a pose is asked for only when the
// actor is not in it already.
void DOEnvelope::SetStandMode(ScriptArgWord*)
{
    Actor* actor = BoundActor();
    if (actor && (actor->crouched || actor->prone))
        actor->targetPose = ACTOR_POSE_STAND;
}

void DOEnvelope::SetCrouchMode(ScriptArgWord*)
{
    Actor* actor = BoundActor();
    if (actor && !actor->crouched)
        actor->targetPose = ACTOR_POSE_CROUCH;
}

void DOEnvelope::SetProneMode(ScriptArgWord*)
{
    Actor* actor = BoundActor();
    // Prone is asked for unless the actor is already prone and not crouched; an actor with both
    // flags set still gets the prone request.
    if (actor && !(!actor->crouched && actor->prone))
        actor->targetPose = ACTOR_POSE_PRONE;
}

void DOEnvelope::ReportHealth(ScriptArgWord*)
{
    const Actor* actor = BoundActor();
    if (!actor)
        return;
    s32_t health = static_cast<s32_t>(actor->GetHealth());
    // Health above 100 is clamped, so 130 reads as messages._gm_health100; 72 gives
    // messages._gm_health72.
    if (health > 100)
        health = 100;
    // 64 bytes hold the prefix and any 32-bit number.
    char key[64];
    std::snprintf(key, sizeof key, "messages._gm_health%d", health);
    Say(key);
}

void DOEnvelope::FollowPlayer(ScriptArgWord*)
{
    const Actor* actor = BoundActor();
    RuleSet* rules = actor && actor->ai ? actor->ai->ruleSet : nullptr;
    Rule* rule = rules ? rules->rules.Find("follow_player") : nullptr;
    // Without a rule named follow_player, nothing is enabled and nothing is said.
    if (!rule)
        return;
    // Enabling inserts the rule into the current rule set's levels: the soldier's own for the moment,
    // not those of whichever soldier's rules ran last.
    RuleSet* previous = CurrentRuleSet();
    SetCurrentRuleSet(rules);
    rule->Enable(nullptr);
    // The previous current rule set is restored, so rules that run later are not redirected to
    // this soldier.
    SetCurrentRuleSet(previous);
    Say("messages._gm_follow_player");
}

void DOEnvelope::ReportPosition(ScriptArgWord*)
{
    const Actor* actor = BoundActor();
    if (!actor)
        return;
    // Movement is judged by the path follower; an actor without one gets the standing message.
    const bool moving = actor->follower && actor->follower->moving;
    Say(moving ? "messages._gm_position_move" : "messages._gm_position");
}

void DOEnvelope::ReportSight(ScriptArgWord*)
{
    Actor* actor = BoundActor();
    AIEntity* entity = actor ? actor->GetAIEntity() : nullptr;
    if (!entity)
        return;
    DynamicObject* seen[64] = {};
    // count goes in as the array's capacity and comes back as the number of enemies found; the
    // loop below also stops at 64.
    s32_t count = 64;
    entity->FindVisibleActors(VISIBLE_ENEMIES, seen, &count, true);
    // When no enemy is seen, the free message is given and earlier marks are left in place.
    if (count <= 0) {
        Say("messages._gm_target_free");
        return;
    }
    // Every envelope's previous mark is cleared before the new ones are set, so only the enemies
    // seen now stay marked.
    for (Envelope* envelope : g_ai.envelopes) {
        if (envelope)
            envelope->sightMark = 0;
    }
    const u32_t now = GetTickCount();
    for (s32_t i = 0; i < count && i < 64; ++i) {
        Envelope* mark = seen[i] ? seen[i]->envelope : nullptr;
        if (!mark)
            continue;
        mark->sightMark = 1;
        // Each mark starts 200 to 600 ms after now; with now at 10000 and a draw of 350.7, the
        // cast gives 10350.
        mark->sightStart = now + static_cast<u32_t>(Uniform(200.0f, 600.0f));
        mark->sightColour = kSightColour;
        mark->sightSetBy = this;
    }
    Say("messages._gm_target_sight");
}

void DOEnvelope::ReportStatus(ScriptArgWord*)
{
    if (!object)
        return;
    bool ready = false;
    // Ready when any of the three code envelopes has an interaction waiter for this envelope or
    // for its runner; a code that is not found is skipped.
    for (const char* codeName : {"CodeRed", "CodeGreen", "CodeBlue"}) {
        const Envelope* code = FindEnvelope(codeName);
        const ScriptEvent* interact = code ? code->HandlerEvent(ENVELOPE_EVENT_ON_INTERACT) : nullptr;
        // A waiter of this envelope or of its soldier's mission-script runner.
        if (interact && (interact->HasWaiterFor(this) || (runner && interact->HasWaiterFor(runner)))) {
            ready = true;
            break;
        }
    }
    Say(ready ? "messages._gm_status_ready" : "messages._gm_status_noready");
}
