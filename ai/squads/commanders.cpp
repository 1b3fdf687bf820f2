/*
 * Builds and runs the soldiers' command structure out of four fixed record pools (masters,
 * commanders, command stacks, links) and the two side masters kept in g_sides. CommandPoolsInit
 * must run first: until it does, CommandMaster finds no live master and CreateGroupOnSide returns
 * null. A commander made by CreateGroupOnSide collects the stacks made by CreateCommandStack
 * through AddMemberToGroup, and RemoveMember dissolves it when its last stack leaves. MemberLost
 * passes a death up to the commander's upper level through EvaluateSituation, which may start
 * ExecuteManoeuvre; that feeds every stack's soldier a mission-script list through
 * ExecuteCommandStack.
 */
#include "ai/squads/commanders.h"

#include "actors/actor.h"
#include "ai/squads/ai_groups.h"
#include "ai/soldier/ai_interface.h"
#include "ai/soldier/ai_state.h"
#include "ai/envelopes/envelope.h"
#include "ai/msal/msal_runtime.h"
#include "ai/envelopes/shape_envelopes.h"
#include "core/strings/colour_codes.h"
#include "core/console/console.h"
#include "core/random.h"

// The two lists mirror each other on the first coordinate (-600 against 600 and so on); the
// closing null is where ExecuteCommandStack stops reading.
const char* const AI_MANOEUVRE_LEFT[] = {
    "Begin(0)",
    "MoveToPt(x,-600,10,1000)",
    "MoveToPt(x,-500,10,500)",
    "MoveToPt(x,-500,10,0)",
    "MoveToPt(x,-300,10,-500)",
    "MoveToPt(x,0,10,-700)",
    "MoveToPt(x,0,10,-200)",
    "End(0)",
    nullptr,
};

const char* const AI_MANOEUVRE_RIGHT[] = {
    "Begin(0)",
    "MoveToPt(x,600,10,1000)",
    "MoveToPt(x,500,10,500)",
    "MoveToPt(x,500,10,0)",
    "MoveToPt(x,300,10,-500)",
    "MoveToPt(x,0,10,-700)",
    "MoveToPt(x,0,10,-200)",
    "End(0)",
    nullptr,
};

namespace {

// A fixed pool: the records stay in place, the pointer array is reordered.
template <class T>
class RecordPool {
public:
    // Clear points every slot at its own record, so a fresh pool hands out the records in array
    // order.
    RecordPool() { Clear(); }
    void Clear()
    {
        for (s32_t i = 0; i < AI_COMMAND_POOL_SIZE; ++i)
            slots[i] = &records[i];
        count = 0;
    }
    T* Allocate(const char* what)
    {
        // A full pool returns null after the error line, so every caller must check the result.
        if (count >= AI_COMMAND_POOL_SIZE) {
            ConPrint(0, ERROR_COLOUR "No room for more than %d %s!\n", AI_COMMAND_POOL_SIZE, what);
            return nullptr;
        }
        // The record is reset to its defaults and learns its slot. With count 3 it gets slots[3],
        // poolPosition 3, and count becomes 4.
        T* record = slots[count];
        *record = T{};
        record->poolPosition = count++;
        return record;
    }
    // A record that is not live in this pool (freed twice, from before a reset) is left alone.
    void Free(T* record)
    {
        if (!IsLive(record))
            return;
        // Swap-remove: with count 5, freeing the record at 1 moves slots[4] into slot 1 (its
        // poolPosition becomes 1) and parks the freed record at slot 4, so the next Allocate
        // reuses it.
        const s32_t at = record->poolPosition;
        T* last = slots[count - 1];
        slots[at] = last;
        last->poolPosition = at;
        slots[count - 1] = record;
        record->poolPosition = -1;
        --count;
    }
    bool IsLive(const T* record) const
    {
        // The slot back-check makes records from before a Clear count as dead even when their
        // stale poolPosition is below count.
        return record && record->poolPosition >= 0 && record->poolPosition < count &&
               slots[record->poolPosition] == record;
    }
    s32_t Count() const { return count; }
    T* At(s32_t i) const { return slots[i]; }

private:
    T records[AI_COMMAND_POOL_SIZE];
    T* slots[AI_COMMAND_POOL_SIZE];
    s32_t count = 0;
};

// The pools are globals, so a record's address stays valid while its contents are reused; liveness
// must be checked with IsLive and not by a null test.
RecordPool<AIMaster> g_masters;
RecordPool<AICommander> g_commanders;
RecordPool<AICommandStack> g_stacks;
RecordPool<AICommandLink> g_links;
AIMaster* g_sides[AI_MASTER_COUNT] = {};

// The envelope's slot in the envelope table; -1 when it is not there.
s32_t EnvelopeSlot(const Envelope* envelope)
{
    // A null envelope matches no slot and gives -1.
    for (u32_t slot = 0; slot < ENVELOPE_TABLE_SLOTS; ++slot) {
        if (envelope && g_ai.envelopes[slot] == envelope)
            return static_cast<s32_t>(slot);
    }
    return -1;
}

Envelope* SoldierEnvelope(const AICommandStack* stack)
{
    return stack->soldier && stack->soldier->body ? stack->soldier->body->envelope : nullptr;
}

// Nulls the caller's pointer too; Free leaves a null link alone, so this may be called on a link
// that was never made.
void FreeLink(AICommandLink*& link)
{
    g_links.Free(link);
    link = nullptr;
}

void UnlinkFromMaster(AICommander* commander)
{
    AIMaster* master = commander->master;
    if (!master)
        return;
    // A commander without a predecessor is the list head, so the head moves on to its successor.
    if (commander->previous)
        commander->previous->next = commander->next;
    else if (master->commanders == commander)
        master->commanders = commander->next;
    if (commander->next)
        commander->next->previous = commander->previous;
    --master->commanderCount;
    // Compacts the creation array in place, keeping the order of the remaining commanders and
    // nulling the freed tail.
    s32_t kept = 0;
    for (s32_t i = 0; i < master->createdCount; ++i) {
        if (master->created[i] != commander)
            master->created[kept++] = master->created[i];
    }
    for (s32_t i = kept; i < master->createdCount; ++i)
        master->created[i] = nullptr;
    master->createdCount = kept;
    commander->next = commander->previous = nullptr;
    commander->master = nullptr;
}

void Dissolve(AICommander* commander)
{
    // The record is freed last because the steps before it still read its master, link and group;
    // the command point stays in the envelope table.
    UnlinkFromMaster(commander);
    FreeLink(commander->upperLevel);
    // The group may already hold a newer commander, which must not be cleared.
    if (commander->group && commander->group->commander == commander)
        commander->group->SetCommander(nullptr);
    commander->group = nullptr;
    g_commanders.Free(commander);
}

}  // namespace

void CommandPoolsInit()
{
    // Soldiers still holding stacks of the old pools forget them.
    for (s32_t i = 0; i < g_stacks.Count(); ++i) {
        AICommandStack* stack = g_stacks.At(i);
        if (stack->soldier && stack->soldier->commandStack == stack)
            stack->soldier->commandStack = nullptr;
    }
    for (s32_t i = 0; i < g_commanders.Count(); ++i) {
        AICommander* commander = g_commanders.At(i);
        if (commander->group && commander->group->commander == commander)
            commander->group->SetCommander(nullptr);
    }
    g_masters.Clear();
    g_commanders.Clear();
    g_stacks.Clear();
    g_links.Clear();
    // Masters come out of a fresh pool in order, so side 0 and side 1 get the first two records.
    for (s32_t side = 0; side < AI_MASTER_COUNT; ++side) {
        g_sides[side] = g_masters.Allocate("masters");
        g_sides[side]->value = side;
    }
    g_sides[0]->partner = g_sides[1];
    g_sides[1]->partner = g_sides[0];
}

AIMaster* CommandMaster(s32_t side)
{
    if (side < 0 || side >= AI_MASTER_COUNT || !g_masters.IsLive(g_sides[side]))
        return nullptr;
    return g_sides[side];
}

AICommander* CreateGroupOnSide(s32_t side, PointEnvelope* commandPoint)
{
    AIMaster* master = CommandMaster(side);
    if (!master)
        return nullptr;
    AICommander* commander = g_commanders.Allocate("commanders");
    if (!commander)
        return nullptr;
    // A point that is still registered is reused and reset to the origin, so a remade commander
    // does not add another table entry.
    if (commandPoint && EnvelopeSlot(commandPoint) >= 0) {
        commandPoint->point = Vector3{0.0f, 0.0f, 0.0f};
        commandPoint->position = Vector3{0.0f, 0.0f, 0.0f};
        commander->commandPoint = commandPoint;
    } else {
        auto* point = new PointEnvelope("", Vector3{0.0f, 0.0f, 0.0f}, POINT_ENVELOPE_DEFAULT_RADIUS);
        // The table owns the command point; one it cannot hold would belong to no one.
        if (EnvelopeRegister(point) < 0)
            delete point;
        else
            commander->commandPoint = point;
    }
    commander->master = master;
    commander->next = master->commanders;
    if (master->commanders)
        master->commanders->previous = commander;
    master->commanders = commander;
    ++master->commanderCount;
    // A fresh commander's strengthSum is 0, so this adds nothing yet.
    master->strengthSum += commander->strengthSum;
    master->created[master->createdCount++] = commander;
    return commander;
}

AICommandStack* CreateCommandStack(AIInterface* soldier, float strength)
{
    if (!soldier)
        return nullptr;
    AICommandStack* stack = g_stacks.Allocate("command stacks");
    if (!stack)
        return nullptr;
    stack->soldier = soldier;
    stack->strength = strength;
    soldier->commandStack = stack;
    return stack;
}

void FreeCommandStack(AICommandStack* stack)
{
    if (!g_stacks.IsLive(stack))
        return;
    // Removing the stack first can dissolve its commander when it was the last member.
    RemoveMember(stack);
    FreeLink(stack->link);
    if (stack->soldier && stack->soldier->commandStack == stack)
        stack->soldier->commandStack = nullptr;
    stack->soldier = nullptr;
    g_stacks.Free(stack);
}

void SetUpperLevel(AICommander* commander, AICommander* level)
{
    if (!g_commanders.IsLive(commander))
        return;
    // Any old link is freed before the new one is made; a null level leaves the commander with no
    // upper level.
    FreeLink(commander->upperLevel);
    if (!level)
        return;
    commander->upperLevel = g_links.Allocate("command links");
    if (commander->upperLevel)
        commander->upperLevel->owner = level;
}

void AddMemberToGroup(AICommander* commander, AICommandStack* stack)
{
    // Re-adding under the same commander is ignored so its stack count and strength are not
    // counted twice.
    if (!g_commanders.IsLive(commander) || !g_stacks.IsLive(stack) || stack->commander == commander)
        return;
    if (stack->commander)
        RemoveMember(stack);
    stack->previous = nullptr;
    stack->next = commander->stacks;
    if (commander->stacks)
        commander->stacks->previous = stack;
    commander->stacks = stack;
    ++commander->stackCount;
    commander->strengthSum += stack->strength;
    stack->commander = commander;
}

void RemoveMember(AICommandStack* stack)
{
    if (!g_stacks.IsLive(stack) || !stack->commander)
        return;
    AICommander* commander = stack->commander;
    if (stack->previous)
        stack->previous->next = stack->next;
    else if (commander->stacks == stack)
        commander->stacks = stack->next;
    if (stack->next)
        stack->next->previous = stack->previous;
    stack->next = stack->previous = nullptr;
    stack->commander = nullptr;
    // RemoveMember leaves strengthSum alone: MemberLost and WithdrawCommandStack subtract the
    // strength before calling it.
    if (--commander->stackCount <= 0)
        Dissolve(commander);
}

void MemberLost(AICommandStack* stack)
{
    if (!g_stacks.IsLive(stack) || !stack->commander)
        return;
    AICommander* commander = stack->commander;
    AIMaster* master = commander->master;
    commander->strengthSum -= stack->strength;
    FreeLink(stack->link);
    // The level is read before the link is freed, since freeing it loses the owner.
    AICommander* level = commander->upperLevel ? commander->upperLevel->owner : nullptr;
    if (commander->stackCount == 1)
        FreeLink(commander->upperLevel);
    // With one stack left, RemoveMember dissolves the commander, so the evaluation gets null and
    // no manoeuvre is run for a freed record.
    const bool dissolved = commander->stackCount == 1;
    RemoveMember(stack);
    if (!level)
        return;
    // The stack is still live after RemoveMember, so its strength can be read here.
    level->lowerStrengthSum -= stack->strength;
    EvaluateSituation(master, dissolved ? nullptr : commander, level);
}

void RestoreCommandStack(AICommander* commander, AICommandStack* stack, float strength)
{
    if (!g_commanders.IsLive(commander) || !g_stacks.IsLive(stack))
        return;
    FreeLink(stack->link);
    stack->engaged = 0;
    if (stack->commander == commander) {
        // Same commander: only the difference is applied. A sum of 3 with the old strength 1 and
        // the new 1.5 becomes 3.5.
        commander->strengthSum += strength - stack->strength;
        stack->strength = strength;
        return;
    }
    // The strength is set before joining so that AddMemberToGroup adds the new value.
    stack->strength = strength;
    AddMemberToGroup(commander, stack);
}

void WithdrawCommandStack(AICommandStack* stack)
{
    if (!g_stacks.IsLive(stack) || !stack->commander)
        return;
    // Subtracted before RemoveMember, which may free the commander.
    stack->commander->strengthSum -= stack->strength;
    FreeLink(stack->link);
    RemoveMember(stack);
}

void ExecuteCommandStack(AICommandStack* stack, const char* const* statements, Envelope* target)
{
    if (!g_stacks.IsLive(stack) || !statements)
        return;
    Envelope* soldier = SoldierEnvelope(stack);
    Envelope* at = target;
    if (!at && stack->commander)
        at = stack->commander->commandPoint;
    if (!soldier || !at)
        return;
    // Begin, Add and End build one list for the soldier's envelope, with every statement bound to
    // the same target.
    MSALExtBegin(soldier);
    for (const char* const* statement = statements; *statement; ++statement)
        MSALExtAdd(*statement, at);
    MSALExtEnd();
    stack->soldier->SetAlertMode(nullptr);
    if (!target)
        ConPrint(0, "Soldier '%s': cmd stack executed on commander '%d'\n", soldier->name.Text(),
                 stack->commander ? stack->commander->poolPosition : -1);
    else
        ConPrint(0, "Soldier '%s': cmd stack executed on envelope '%d'\n", soldier->name.Text(), EnvelopeSlot(target));
}

void ExecuteManoeuvre(AICommander* commander)
{
    if (!g_commanders.IsLive(commander))
        return;
    const AICommandStack* first = commander->stacks;
    // The first stack is the most recently added one; the command point follows its body.
    if (first && first->soldier && first->soldier->body && commander->commandPoint) {
        const Vector3 at = first->soldier->body->GetPosition();
        commander->commandPoint->point = at;
        commander->commandPoint->position = at;
    }
    // A random starting flank, then alternating. Three soldiers starting left go left, right,
    // left.
    bool left = (EngineRand() & 1) != 0;
    // The sync bracket covers every soldier's list so that they run together.
    MSALExtSyncBegin();
    for (AICommandStack* stack = commander->stacks; stack; stack = stack->next) {
        ExecuteCommandStack(stack, left ? AI_MANOEUVRE_LEFT : AI_MANOEUVRE_RIGHT, nullptr);
        left = !left;
    }
    MSALExtSyncEnd();
    ConPrint(0, "commander %d: manever executed (%d)\n", commander->poolPosition, commander->stackCount);
    FreeLink(commander->upperLevel);
}

void EvaluateSituation(AIMaster* master, AICommander* commander, AICommander* level)
{
    (void)master;
    if (!commander)
        ConPrint(0, "Master sit changed\n");
    else
        ConPrint(0, "Commander %d: sit changed\n", commander->poolPosition);
    // Each idle stack of the level takes 50 from the score. With two idle stacks and a
    // lowerStrength of 3, the test value is -100 - 3 = -103, below 50, so the situation is
    // serious; a level that is not live leaves 0 - 0, which is serious too.
    float score = 0.0f;
    float lowerStrength = 0.0f;
    if (g_commanders.IsLive(level)) {
        for (const AICommandStack* stack = level->stacks; stack; stack = stack->next) {
            if (stack->engaged == 0)
                score -= 50.0f;
        }
        lowerStrength = level->lowerStrengthSum;
    }
    if (score - lowerStrength < 50.0f) {
        ConPrint(0, "master: situation serious\n");
        // With no commander (dissolved, or evaluated at master level) only the message is printed.
        if (commander)
            ExecuteManoeuvre(commander);
    }
}

// Live counts equal the pools' counts, since freed records sit beyond count.
s32_t CommanderCount()
{
    return g_commanders.Count();
}

s32_t CommandStackCount()
{
    return g_stacks.Count();
}

s32_t CommandLinkCount()
{
    return g_links.Count();
}
