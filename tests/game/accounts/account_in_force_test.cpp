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

// What the account's file holds besides its settings: "leader message|picture|first global chat
// text|last team chat text".
std::string StoredMessages(const char* name)
{
    UffFile file((std::string("accounts/") + name + ".acc").c_str());
    PlayerAccount read;
    if (!AccountReadFile(read, file))
        return "(unreadable)";
    return std::string(read.leaderMessage.Text()) + "|" + read.picture.Text() + "|" + read.globalMessages[0].Text() +
           "|" + read.teamMessages[ACCOUNT_MESSAGE_COUNT - 1].Text();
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
        // What else nia puts in force: her messages and picture.
        as_leadmsg.SetString("hold the gate");
        as_playerimage.SetString("component\\gui\\player_picture\\nia.dds");
        as_globalmsg1.SetString("ready");
        as_teammsg5.SetString("move out");
        switch (road.road) {
            case Road::New:
                ASSERT_EQ(Create("tom"), 0);
                // Made after nia, tom puts none of her messages in force, to be written to him.
                ASSERT_EQ(ax_logoff.value.handler(nullptr), 0);
                EXPECT_EQ(StoredMessages("tom"), "|component\\gui\\player_picture\\default.dds||")
                    << "tom's messages and picture after his log-off, wanted none of nia's";
                break;
            case Road::LogIn:
                ASSERT_EQ(LogIn("sam", "pw"), 0);
                break;
            case Road::LogOff:
                // The log-off is nia's, whom the list does not name: sam's file is left alone.
                as_accname.SetString("sam");  // chosen in the list
                ASSERT_EQ(ax_logoff.value.handler(nullptr), 0);
                EXPECT_EQ(StoredMessages("nia"), "hold the gate|component\\gui\\player_picture\\nia.dds|ready|move out")
                    << "nia's messages and picture after her log-off";
                EXPECT_EQ(StoredMessages("sam"), "|component\\gui\\player_picture\\default.dds||")
                    << "sam's messages and picture after nia's log-off";
                EXPECT_EQ(GetCurrentAccount(), nullptr) << "the account in force after the log-off";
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
    // After a log-off or a removal nobody's settings are back in force, and the music set then is
    // nobody's as well (the other settings stay those set before the first account).
    const struct {
        const char* name;
        Before before;
        int music;  // tom's
    } roads[] = {{"the first account", Before::Nothing, 30},
                 {"made while another made since is in force", Before::New, 30},
                 {"made while another logged in is in force", Before::LogIn, 30},
                 {"made after the account in force logged off and the music set", Before::NewThenLogOff, 20},
                 {"made after the account in force was removed and the music set", Before::NewThenRemoved, 20}};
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
            if (road.before == Before::NewThenLogOff || road.before == Before::NewThenRemoved) {
                if (road.before == Before::NewThenLogOff) {
                    ASSERT_EQ(ax_logoff.value.handler(nullptr), 0);
                } else {
                    as_curpassword.SetString("pw");
                    ASSERT_EQ(ax_removeacc.value.handler(nullptr), 0);
                }
                EXPECT_EQ(music->Int(), 30) << "the music volume in force with nobody logged in again";
                EXPECT_EQ(SinglePlayerMode(), 0) << "the play mode in force with nobody logged in again";
                music->SetFromText("20");  // the Options screen with nobody logged in
            }
        }
        ASSERT_EQ(Create("tom"), 0);
        EXPECT_EQ(music->Int(), road.music) << "the music volume in force for tom, wanted the one set with nobody";
        EXPECT_FALSE(run->Bool()) << "\"Always run\" in force for tom, wanted off as set with nobody";
        EXPECT_EQ(SinglePlayerMode(), 0) << "the play mode in force for tom";
        EXPECT_EQ(Stored("tom", "si_musicvolume"), std::to_string(road.music)) << "tom's stored music volume";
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

// A start with "-m" whose account refused its log-in leaves the player its name; the first log-in
// or new account takes it away (a log-off needs one of them first), and with no account current
// after that (the one in force removed, or logged off) the player has no name left from the start.
TEST_F(AccountTest, TheNameOfARefusedLogInGoesWithTheNextAccountRoad)
{
    const struct {
        const char* name;
        Road road;
    } roads[] = {{"a log-in", Road::LogIn}, {"a new account", Road::New}, {"a log-in, then a log-off", Road::LogOff}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(Create("bob"), 0);
        // A new start, whose "-m" log-in "ivo" refused: nobody is logged in.
        AccountsShutdown();
        AccountsInit();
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
                ASSERT_EQ(LogIn("bob", "pw"), 0);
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
