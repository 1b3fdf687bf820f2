/*
 * Works out, from the chronology script of the single-player mode in force, which campaign and
 * missions the current account is offered next, and keeps that mode. AccountDetermineNextMission
 * picks the campaign, sets its variables and runs OfferMission over its MISSION sections, which
 * fill the shared lists in g_game.accounts along with the mission that plays next.
 * AccountSetMissionName then pairs that mission with its display name by its place in the file
 * list. The cutscene commands search the campaign that as_curcampaign names, so they depend on a
 * prior determination having set it.
 */
#include "game/accounts/campaign_chronology.h"

#include <string>

#include "core/files/script_file.h"
#include "core/strings/text_case.h"
#include "core/video/video.h"
#include "game/accounts/account_cvars.h"
#include "game/accounts/current_account.h"
#include "game/game_state.h"
#include "game/accounts/player_account.h"
#include "gui/texts/gui_locale.h"

namespace {

const char* const kModeNames[] = {"ZEZOD", "TACTICAL"};

AccountState& State()
{
    return g_game.accounts;
}

ScriptFile* Chronology()
{
    // Mode 0 reads "chronolist_0" and mode 1 reads "chronolist_1".
    const std::string name = "chronolist_" + std::to_string(SinglePlayerMode());
    return GetScriptFile(name.c_str(), false);
}

bool ListHolds(const std::vector<EngineString>& list, const char* text)
{
    for (const EngineString& entry : list) {
        if (CompareNoCase(entry.Text(), text) == 0)
            return true;
    }
    return false;
}

EngineString Localized(const char* key)
{
    EngineString text;
    GuiLocalize(EngineString(key), &text);
    return text;
}

void Offer(std::vector<EngineString>& list, const char* text)
{
    // Entries beyond the 15th are dropped without notice. Files and names are capped separately,
    // yet AccountSetMissionName pairs them by index.
    if (static_cast<s32_t>(list.size()) < CHRONOLOGY_OFFERED_SLOTS)
        list.emplace_back(text);
}

// Offers one MISSION section as its commands say (see AccountDetermineNextMission).
void OfferMission(const ScriptSection& mission, s32_t index, const AccountModeProgress& progress)
{
    AccountState& state = State();
    bool hasNeed = false;
    // The "last" and "final" flags are only set as the walk reaches them, so they count for a
    // "need" that comes after them in the section, not for one before them.
    bool lastSeen = false;
    bool finalSeen = false;
    for (const ScriptCommand& command : mission.commands) {
        const char* keyword = command.Keyword();
        if (CompareNoCase(keyword, "final") == 0)
            finalSeen = true;
        else if (CompareNoCase(keyword, "last") == 0)
            lastSeen = true;
        if (CompareNoCase(keyword, "need") != 0)
            continue;
        hasNeed = true;
        if (command.WordCount() < 2)
            continue;
        // Every word after the keyword must be a completed mission. With "need m1 m2" and only m1
        // done, nothing is offered for this need.
        bool allDone = true;
        for (int w = 1; w < command.WordCount(); ++w)
            allDone = allDone && ListHolds(progress.completedMissions, command.Word(w));
        if (!allDone)
            continue;
        // Each satisfied "need" offers the section's "load" and "name" entries again, so two
        // satisfied needs list the mission twice, up to the cap.
        for (const ScriptCommand& entry : mission.commands) {
            if (CompareNoCase(entry.Keyword(), "load") == 0) {
                Offer(state.missionFiles, entry.Word(1));
                state.currentMission.Assign(entry.Word(1));
                if (lastSeen)
                    state.lastMissionIndex = index;
                if (finalSeen)
                    state.finalMission = true;
            } else if (CompareNoCase(entry.Keyword(), "name") == 0) {
                Offer(state.missionNames, Localized(entry.Word(1)).Text());
            }
        }
    }
    // A section with any "need", even one with no words, is offered only through its needs. Only a
    // section with none is offered unconditionally, and that path does not set currentMission.
    if (hasNeed)
        return;
    for (const ScriptCommand& entry : mission.commands) {
        if (CompareNoCase(entry.Keyword(), "load") == 0)
            Offer(state.missionFiles, entry.Word(1));
        else if (CompareNoCase(entry.Keyword(), "name") == 0)
            Offer(state.missionNames, Localized(entry.Word(1)).Text());
    }
}

// The mode of that name (without regard to case); -1 for none.
s32_t ModeNamed(const char* name)
{
    for (s32_t i = 0; i < static_cast<s32_t>(std::size(kModeNames)); ++i) {
        if (CompareNoCase(name, kModeNames[i]) == 0)
            return i;
    }
    return -1;
}

// Plays the first video of that keyword among the current campaign's missions.
s32_t PlayCutscene(const char* keyword)
{
    ScriptFile* file = Chronology();
    ScriptSection* campaign = file ? file->Root()->FindChild(as_curcampaign.String()) : nullptr;
    if (!campaign)
        return 0;
    // Only the first command with that keyword in the first MISSION section holding one is played.
    // Every path returns 0.
    for (const ScriptSection* mission : campaign->children) {
        if (CompareNoCase(mission->Name(), "MISSION") != 0)
            continue;
        for (const ScriptCommand& command : mission->commands) {
            if (CompareNoCase(command.Keyword(), keyword) == 0) {
                VideoPlayFullscreen(command.Word(1));
                return 0;
            }
        }
    }
    return 0;
}

}  // namespace

s32_t SinglePlayerMode()
{
    return State().singlePlayerMode;
}

void SetSinglePlayerMode(s32_t mode)
{
    // No range check here; AccountModeNameToKeep guards against values outside the two names.
    State().singlePlayerMode = mode;
}

s32_t AccountSetSinglePlayerMode(const char*)
{
    // Without a current account this refuses with -1. An unknown name in as_spmod leaves the mode
    // unchanged, yet the command still returns 0.
    if (!GetCurrentAccount())
        return -1;
    const s32_t mode = ModeNamed(as_spmod.String());
    if (mode >= 0)
        SetSinglePlayerMode(mode);
    return 0;
}

const char* AccountModeNameToKeep()
{
    const s32_t mode = SinglePlayerMode();
    // When as_spmod already names the mode in force, or the mode is out of range, the variable's
    // text is kept as typed. For mode 1 with as_spmod "zezod", "TACTICAL" is returned instead.
    if (mode < 0 || mode >= static_cast<s32_t>(std::size(kModeNames)) || ModeNamed(as_spmod.String()) == mode)
        return as_spmod.String();
    return kModeNames[mode];
}

void AccountPutModeInForce()
{
    s32_t mode = ModeNamed(as_spmod.String());
    // An unknown name falls back to mode 0, and the variable is rewritten to "ZEZOD" so that it
    // matches.
    if (mode < 0) {
        mode = 0;
        as_spmod.SetString(kModeNames[0]);
    }
    SetSinglePlayerMode(mode);
}

s32_t AccountDetermineNextMission(const char*)
{
    PlayerAccount* account = GetCurrentAccount();
    if (!account)
        return 0;
    ScriptFile* file = Chronology();
    if (!file)
        return 0;
    AccountState& state = State();
    ScriptSection* root = file->Root();
    // The lists are emptied before the search, so an ended chronology leaves nothing offered.
    state.missionFiles.clear();
    state.missionNames.clear();
    state.lastMissionIndex = -1;
    const AccountModeProgress& progress = account->CurrentMode();

    ScriptSection* campaign = nullptr;
    // With nothing completed, the root's first section is the campaign. Otherwise it is the first
    // uncompleted section with a "need" whose first word is a completed campaign. For example,
    // with A done and sections A, B (need A), C (need B), B is chosen.
    if (progress.completedCampaigns.empty()) {
        campaign = root->children.empty() ? nullptr : root->children.front();
    } else {
        for (ScriptSection* child : root->children) {
            if (ListHolds(progress.completedCampaigns, child->Name()))
                continue;
            for (const ScriptCommand& command : child->commands) {
                if (CompareNoCase(command.Keyword(), "need") == 0 &&
                    ListHolds(progress.completedCampaigns, command.Word(1))) {
                    campaign = child;
                    break;
                }
            }
            if (campaign)
                break;
        }
    }
    // No campaign left to play: the chronology has ended.
    if (!campaign) {
        // This is false when nothing was completed, as with a script that has no sections.
        g_game.campaignCompleted = !progress.completedCampaigns.empty();
        return 0;
    }
    as_curcampaign.SetString(campaign->Name());
    for (const ScriptCommand& command : campaign->commands) {
        if (CompareNoCase(command.Keyword(), "name") == 0)
            as_curcampaign_l.SetString(Localized(command.Word(1)).Text());
        else if (CompareNoCase(command.Keyword(), "screen") == 0)
            as_campaignscreen.SetString(command.Word(1));
    }
    // The index counts every child of the campaign, not only its MISSION sections, so
    // lastMissionIndex is a position among all of them.
    for (size_t j = 0; j < campaign->children.size(); ++j) {
        const ScriptSection& child = *campaign->children[j];
        if (CompareNoCase(child.Name(), "MISSION") == 0)
            OfferMission(child, static_cast<s32_t>(j), progress);
    }
    return 0;
}

s32_t AccountSetMissionName(const char*)
{
    const AccountState& state = State();
    for (size_t i = 0; i < state.missionFiles.size(); ++i) {
        if (CompareNoCase(state.missionFiles[i].Text(), state.currentMission.Text()) == 0) {
            // When no file matches, as_missionname keeps its old text. When the matching file has
            // no name at that index, the name is set empty.
            as_missionname.SetString(i < state.missionNames.size() ? state.missionNames[i].Text() : "");
            break;
        }
    }
    return 0;
}

s32_t AccountDetermineQuickMissions(const char*)
{
    PlayerAccount* account = GetCurrentAccount();
    if (!account)
        return 0;
    AccountState& state = State();
    state.quickMissions.clear();
    for (const EngineString& mission : account->CurrentMode().completedMissions) {
        if (static_cast<s32_t>(state.quickMissions.size()) >= QUICK_MISSION_SLOTS)
            break;
        // "tutorial" is excluded by an exact, case-sensitive comparison. The cap of 128 counts
        // only the missions kept.
        if (std::string(mission.Text()) != "tutorial")
            state.quickMissions.push_back(mission);
    }
    return 0;
}

s32_t AccountPlayCutsceneBegin(const char*)
{
    return PlayCutscene("cut_begin");
}

s32_t AccountPlayCutsceneAccomplished(const char*)
{
    return PlayCutscene("cut_end_acc");
}

s32_t AccountPlayCutsceneFailed(const char*)
{
    return PlayCutscene("cut_end_fail");
}

s32_t AccountResetSinglePlayer(const char*)
{
    PlayerAccount* account = GetCurrentAccount();
    if (!account)
        return -1;
    // Only the progress of the mode in force is cleared; the other mode's progress stays.
    account->CurrentMode().completedCampaigns.clear();
    account->CurrentMode().completedMissions.clear();
    return 0;
}

void CampaignChronologyFree()
{
    AccountState& state = State();
    // currentMission and finalMission are left as they are.
    state.missionFiles.clear();
    state.missionNames.clear();
    state.quickMissions.clear();
    state.lastMissionIndex = -1;
}
