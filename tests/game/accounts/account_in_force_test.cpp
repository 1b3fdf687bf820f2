// The account in force over the roads that put another in its place: a new account, a log-in, a
// log-off, and the log-in of the account in force itself. What was set while an account was in force
// is written to its file before another takes over, and stays in force when it logs in again. A new
// account starts with nobody's settings: those set while no account's were in force, never another
// account's. And the name a refused log-in at a start left for the player goes with the first of
// these roads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "account_fixture.h"
#include "core/files/uff_file.h"

namespace {

enum class Road { New, LogIn, LogOff, LogInSame };

std::string Stored(const char* name, const char* setting)
{
    UffFile file((std::string("accounts/") + name + ".acc").c_str());
    PlayerAccount read;
    if (!AccountReadFile(read, file))
        return "(unreadable)";
    for (s32_t i = 0; i < ACCOUNT_OPTION_COUNT; ++i) {
        if (std::string(read.optionNames[i].Text()) == setting)
            return read.optionValues[i].Text();
    }
    return "(none)";
}

TEST_F(AccountTest, TheAccountInForceIsWrittenBeforeAnotherTakesOver)
{
    ConsoleVar* music = FindCVar("si_musicvolume");
    ASSERT_NE(music, nullptr);
    const struct {
        const char* name;
        Road road;
    } roads[] = {{"a new account", Road::New},
                 {"a log-in", Road::LogIn},
                 {"a log-off", Road::LogOff},
                 {"the same soldier logs in again", Road::LogInSame}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        SetSinglePlayerMode(0);
        as_spmod.SetString("ZEZOD");
        music->SetFromText("65");
        AccountsInit();  // the settings of the start
        ASSERT_EQ(Create("sam"), 0);
        ASSERT_EQ(Create("nia"), 0);
        as_spmod.SetString("TACTICAL");
        ASSERT_EQ(ax_setspmod.value.handler(nullptr), 0);
        music->SetFromText("30");
        switch (road.road) {
            case Road::New:
                ASSERT_EQ(Create("tom"), 0);
                break;
            case Road::LogIn:
                ASSERT_EQ(LogIn("sam", "pw"), 0);
                break;
            case Road::LogOff:
                as_accname.SetString("sam");  // chosen in the list
                ASSERT_EQ(ax_logoff.value.handler(nullptr), 0);
                break;
            case Road::LogInSame:
                ASSERT_EQ(LogIn("nia", "pw"), 0);
                break;
        }
        EXPECT_EQ(Stored("nia", "as_spmod"), "TACTICAL") << "nia's stored play mode, wanted the one she left";
        EXPECT_EQ(Stored("nia", "si_musicvolume"), "30") << "nia's stored music volume, wanted the one she left";
        if (road.road == Road::New) {
            EXPECT_EQ(Stored("tom", "as_spmod"), "ZEZOD") << "the new account's play mode, wanted the start's";
            EXPECT_EQ(Stored("tom", "si_musicvolume"), "65") << "the new account's music volume, wanted the start's";
            EXPECT_EQ(SinglePlayerMode(), 0) << "the play mode in force for the new account";
            EXPECT_EQ(music->Int(), 65) << "the music volume in force for the new account";
        }
        if (road.road == Road::LogInSame) {
            EXPECT_EQ(SinglePlayerMode(), 1) << "the play mode in force for nia logged in again, wanted hers";
            EXPECT_STREQ(as_spmod.String(), "TACTICAL") << "the play mode nia logged in again has";
            EXPECT_EQ(music->Int(), 30) << "the music volume in force for nia logged in again, wanted hers";
        }
        AccountsShutdown();
        for (const char* name : {"sam", "nia", "tom"})
            std::remove((TempPath() + "/accounts/" + name + ".acc").c_str());
    }
}

// Options set with nobody logged in go with the next account made, over every road that leads to
// it: made first; made after another account took over (made or logged in) and set its own; made
// after the account in force logged off or was removed. Nobody's settings are those that stood when
// the first account took over; what an account set stays its own.
TEST_F(AccountTest, ANewAccountStartsWithTheSettingsSetWithNobodyLoggedIn)
{
    ConsoleVar* music = FindCVar("si_musicvolume");
    ConsoleVar* run = FindCVar("gbalwaysrun");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(run, nullptr);
    enum class Before { Nothing, New, LogIn, NewThenLogOff, NewThenRemoved };
    const struct {
        const char* name;
        Before before;
    } roads[] = {{"the first account", Before::Nothing},
                 {"made while another made since is in force", Before::New},
                 {"made while another logged in is in force", Before::LogIn},
                 {"made after the account in force logged off", Before::NewThenLogOff},
                 {"made after the account in force was removed", Before::NewThenRemoved}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        SetSinglePlayerMode(0);
        as_spmod.SetString("ZEZOD");
        music->SetFromText("65");
        run->SetFromText("true");
        if (road.before == Before::LogIn) {
            ASSERT_EQ(Create("sam"), 0);  // an account of an earlier run
            AccountsShutdown();
        }
        AccountsInit();
        // The Options screen with nobody logged in.
        music->SetFromText("30");
        run->SetFromText("false");
        if (road.before != Before::Nothing) {
            if (road.before == Before::LogIn)
                ASSERT_EQ(LogIn("sam", "pw"), 0);
            else
                ASSERT_EQ(Create("sam"), 0);
            music->SetFromText("90");
            run->SetFromText("true");
            as_spmod.SetString("TACTICAL");
            ASSERT_EQ(ax_setspmod.value.handler(nullptr), 0);
            if (road.before == Before::NewThenLogOff) {
                ASSERT_EQ(ax_logoff.value.handler(nullptr), 0);
            } else if (road.before == Before::NewThenRemoved) {
                as_curpassword.SetString("pw");
                ASSERT_EQ(ax_removeacc.value.handler(nullptr), 0);
            }
        }
        ASSERT_EQ(Create("tom"), 0);
        EXPECT_EQ(music->Int(), 30) << "the music volume in force for tom, wanted the one set with nobody";
        EXPECT_FALSE(run->Bool()) << "\"Always run\" in force for tom, wanted off as set with nobody";
        EXPECT_EQ(SinglePlayerMode(), 0) << "the play mode in force for tom";
        EXPECT_EQ(Stored("tom", "si_musicvolume"), "30") << "tom's stored music volume";
        EXPECT_EQ(Stored("tom", "gbalwaysrun"), "false") << "tom's stored \"Always run\"";
        EXPECT_EQ(Stored("tom", "as_spmod"), "ZEZOD") << "tom's stored play mode";
        if (road.before == Before::New || road.before == Before::LogIn || road.before == Before::NewThenLogOff) {
            EXPECT_EQ(Stored("sam", "si_musicvolume"), "90") << "sam's stored music volume, wanted the one he set";
            EXPECT_EQ(Stored("sam", "as_spmod"), "TACTICAL") << "sam's stored play mode, wanted the one he set";
        }
        AccountsShutdown();
        for (const char* name : {"sam", "tom"})
            std::remove((TempPath() + "/accounts/" + name + ".acc").c_str());
    }
}

// A start with "-m" whose account refused its log-in leaves the player its name; the first log-in,
// new account or log-off takes it away, and with no account current after that (the one in force
// removed, or logged off) the player has no name left from the start.
TEST_F(AccountTest, TheNameOfARefusedLogInGoesWithTheNextAccountRoad)
{
    const struct {
        const char* name;
        Road road;
    } roads[] = {{"a log-in", Road::LogIn}, {"a new account", Road::New}, {"a log-off", Road::LogOff}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(Create("bob"), 0);
        as_accname.SetString("");
        AccountRefusedAtStart("ivo");
        ASSERT_STREQ(MissionPlayerName(), "ivo");
        switch (road.road) {
            case Road::LogIn:
                ASSERT_EQ(LogIn("bob", "pw"), 0);
                break;
            case Road::New:
                ASSERT_EQ(Create("amy"), 0);
                break;
            case Road::LogOff:
                as_accname.SetString("bob");  // chosen in the list
                ASSERT_EQ(ax_logoff.value.handler(nullptr), 0);
                break;
            case Road::LogInSame:  // no account is in force after a refused log-in
                break;
        }
        // The account the road made current removed: none is current now.
        if (road.road != Road::LogOff) {
            as_curpassword.SetString("pw");
            ASSERT_EQ(ax_removeacc.value.handler(nullptr), 0);
        }
        EXPECT_STREQ(MissionPlayerName(), "") << "the player's name with no account current after the road";
        AccountsShutdown();
        for (const char* name : {"bob", "amy"})
            std::remove((TempPath() + "/accounts/" + name + ".acc").c_str());
    }
}

}  // namespace
