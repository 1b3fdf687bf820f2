/*
 * Builds the mission's soldier groups from its group file and ties each group to a commander
 * created on its side. AILoadGroups reads entries in order: a "group" entry adds a group to the
 * global table, and each "add" entry joins soldiers to the latest group. Each group keeps its
 * members in a packed array, each member points back through its group link, and members' command
 * stacks are handed to the group's commander. AIClearGroups breaks only the back links that still
 * name a group before deleting it.
 */
#include "ai/squads/ai_groups.h"

#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "ai/soldier/ai_interface.h"
#include "ai/squads/commanders.h"
#include "ai/soldier/ai_state.h"
#include "core/strings/colour_codes.h"
#include "core/console/console.h"
#include "core/files/def_file.h"
#include "core/frame_view.h"
#include "core/log.h"
#include "core/strings/text_case.h"
#include "map/registry/world_registry.h"

namespace {

bool IsKey(const DefEntry* entry, const char* key)
{
    // Keys are matched without regard to case.
    return CompareNoCase(entry->key.Text(), key) == 0;
}

// The soldier joins the group; its own link names the group only when the group took it.
void Join(AIGroup* group, AIInterface* member)
{
    // A null member or a full group leaves the member's existing link untouched.
    if (group->AddMember(member))
        member->group = group;
}

void AddActorsNamed(AIGroup* group, const char* name)
{
    DynamicObject** objects = nullptr;
    s32_t count = 0;
    DynObjectsGet(&objects, &count);
    for (s32_t i = 0; i < count; ++i) {
        DynamicObject* object = objects[i];
        // Every actor whose name matches joins, so several actors of one name all go into the
        // group.
        if (!object || object->GetTypeId() != OBJECT_TYPE_ACTOR || CompareNoCase(object->name.Text(), name) != 0)
            continue;
        auto* actor = static_cast<Actor*>(object);
        if (!actor->ai)
            continue;
        Join(group, actor->ai);
        DebugPrint("adding %s to group %s\n", actor->name.Text(), group->name.Text());
    }
}

}  // namespace

bool AIGroup::AddMember(AIInterface* member)
{
    if (!member || memberCount >= AI_GROUP_MEMBER_CAPACITY)
        return false;
    members[memberCount++] = member;
    // The soldier's command stack goes to the group's commander; one made here starts at full
    // strength and not engaged.
    if (commander) {
        // Without a commander the member is only stored and its stack is left alone. Rejoin hands
        // it over later.
        AICommandStack* stack = member->commandStack;
        if (!stack)
            stack = CreateCommandStack(member, AI_COMMAND_STACK_STRENGTH);
        AddMemberToGroup(commander, stack);
    }
    return true;
}

s32_t AIGroup::IndexOf(const AIInterface* member) const
{
    for (u32_t i = 0; i < memberCount; ++i)
        if (members[i] == member)
            return static_cast<s32_t>(i);
    return -1;
}

s32_t AIGroup::CommanderSide() const
{
    // The radio flag alone picks the side the group's commander is created on.
    return radioReports ? AI_MASTER_REPORTING : AI_MASTER_OTHER;
}

void AIGroup::SetCommander(AICommander* groupCommander)
{
    commander = groupCommander;
    if (commander) {
        commander->group = this;
        // The group copies the commander's command point, which Rejoin reuses to create a new
        // commander.
        commandPoint = commander->commandPoint;
    }
}

void AIGroup::Rejoin(AIInterface* member)
{
    // Only a soldier already listed in the group rejoins.
    if (IndexOf(member) < 0)
        return;
    member->group = this;
    // A soldier with no body or a dead body gets its stack withdrawn, and no commander is created
    // for it.
    if (!member->body || member->body->isDead) {
        WithdrawCommandStack(member->commandStack);
        return;
    }
    // The commander is created only when needed, on the group's side and at its stored command
    // point.
    if (!commander)
        SetCommander(CreateGroupOnSide(CommanderSide(), commandPoint));
    if (!commander)
        return;
    AICommandStack* stack = member->commandStack;
    if (!stack)
        stack = CreateCommandStack(member, AI_COMMAND_STACK_STRENGTH);
    RestoreCommandStack(commander, stack, AI_COMMAND_STACK_STRENGTH);
}

void AIGroup::ForgetMember(const AIInterface* member)
{
    const s32_t at = IndexOf(member);
    if (at < 0)
        return;
    // Shifting keeps the order. Removing B from A, B, C leaves A, C with the third slot cleared.
    for (u32_t i = static_cast<u32_t>(at); i + 1 < memberCount; ++i)
        members[i] = members[i + 1];
    members[--memberCount] = nullptr;
}

s32_t AIGroup::CountAlive() const
{
    s32_t alive = 0;
    for (u32_t i = 0; i < memberCount; ++i)
        alive += members[i]->body && !members[i]->body->isDead ? 1 : 0;
    return alive;
}

void AILoadGroups(const char* missionFolder)
{
    // A null folder gives a path with no folder before the file name.
    const std::string fileName = std::string(missionFolder ? missionFolder : "") + "\\mission.aig";
    DefFile* file = DefFileLoad(fileName.c_str());
    if (!file)
        return;
    AIGroup* current = nullptr;
    for (const DefEntry* entry = file->first; entry; entry = entry->next) {
        if (IsKey(entry, "group")) {
            if (g_ai.groupCount >= MAX_AI_GROUPS) {
                ConPrint(0, ERROR_COLOUR "'%s': too many groups, '%s' ignored!\n", fileName.c_str(), entry->Value(0));
                // With the table full, current is cleared, so this group's "add" lines are
                // reported as outside a group.
                current = nullptr;
                continue;
            }
            auto* group = new AIGroup();
            group->name.Assign(entry->Value(0));
            int flag = 0;
            // A missing or non-numeric second value reads as no radio reports.
            group->radioReports = std::sscanf(entry->Value(1), "%d", &flag) == 1 && flag != 0 ? 1 : 0;
            // At load the commander is created without a command point.
            group->SetCommander(CreateGroupOnSide(group->CommanderSide()));
            g_ai.groups[g_ai.groupCount++] = group;
            current = group;
        } else if (IsKey(entry, "add")) {
            if (!current) {
                ConPrint(0, ERROR_COLOUR "'%s': 'add %s' outside a group ignored!\n", fileName.c_str(),
                         entry->Value(0));
                continue;
            }
            if (CompareNoCase(entry->Value(0), "player") == 0) {
                DynamicObject* player = g_frameView.player;
                if (player && player->GetTypeId() == OBJECT_TYPE_ACTOR && static_cast<Actor*>(player)->ai)
                    Join(current, static_cast<Actor*>(player)->ai);
                DebugPrint("adding player to group %s\n", current->name.Text());
            } else {
                // Any other name joins every actor of that name, matched without regard to case.
                AddActorsNamed(current, entry->Value(0));
            }
        }
    }
    DefFileRelease(file);
}

void AIClearGroups()
{
    // Walks every slot of the table, not just groupCount, and deletes null slots harmlessly.
    for (AIGroup*& group : g_ai.groups) {
        if (group)
            for (u32_t i = 0; i < group->memberCount; ++i)
                if (group->members[i]->group == group)
                    group->members[i]->group = nullptr;
        if (group && group->commander && group->commander->group == group)
            group->commander->group = nullptr;
        delete group;
        group = nullptr;
    }
    g_ai.groupCount = 0;
}

AIGroup* AIFindGroup(const char* name)
{
    if (!name)
        return nullptr;
    // Returns the first group whose name matches, ignoring case, or null.
    for (u32_t i = 0; i < g_ai.groupCount; ++i)
        if (CompareNoCase(g_ai.groups[i]->name.Text(), name) == 0)
            return g_ai.groups[i];
    return nullptr;
}
