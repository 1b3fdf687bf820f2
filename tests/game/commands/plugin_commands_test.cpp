// The plug-in list screen's commands over a loaded plug-in: the information variables, stop and run,
// unload and reload, and a name that matches no plug-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/console/console_var.h"
#include "core/plugins/plugin_host.h"
#include "game/commands/game_mod_registry.h"
#include "support/keep_var.h"
#include "support/test_paths.h"

namespace {

// The six variables that the fill command sets, in the order Info() reads them; SetUp requires
// each to exist and TearDown blanks each.
constexpr const char* kInfoVariables[] = {"gs_plgdesc", "gs_plgauthor", "gs_plgcompany",
                                          "gs_plgver",  "gs_plgstate",  "gs_plgloadstate"};

class PluginCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConStartup();
        RegisterHostInterface(g_pluginHost);
        m_record = g_pluginHost.LoadPluginFile(TestPluginDir().c_str(), "game_mode_test.plg");
        // A fatal assert in SetUp skips the test body, so every test can use m_record without a
        // null check.
        ASSERT_NE(m_record, nullptr);
        for (const char* name : kInfoVariables)
            ASSERT_NE(FindCVar(name), nullptr) << name;
    }
    void TearDown() override
    {
        // The name and the info values are emptied before the console shuts down, so the next test
        // does not start from this one's text.
        FindCVar("gs_plgname")->SetString("");
        for (const char* name : kInfoVariables)
            FindCVar(name)->SetString("");
        GameModRegistryFree();
        // The plug-in host is cleared before ConShutdown, reversing SetUp, where the console
        // starts before the plug-in loads and registers its commands.
        g_pluginHost.Clear();
        ConShutdown();
    }
    // Calls the command's handler directly with a null argument and returns its status; the
    // commands here return 0 even when no plug-in matches the name.
    static s32_t Run(const char* command) { return FindCVar(command)->value.handler(nullptr); }
    // Collects the six values so that a whole state can be checked with one vector comparison.
    static std::vector<std::string> Info()
    {
        std::vector<std::string> values;
        for (const char* name : kInfoVariables)
            values.emplace_back(FindCVar(name)->String());
        return values;
    }
    PluginRecord* m_record = nullptr;
};

TEST_F(PluginCommands, ANameOfNoLoadedPluginChangesNoVariable)
{
    for (const char* name : kInfoVariables)
        FindCVar(name)->SetString("before");
    // The name must match as a whole: a prefix of the plug-in's name finds nothing, so all three
    // commands leave "before" in every variable.
    FindCVar("gs_plgname")->SetString("Game mode test");  // only the start of the name
    for (const char* command : {"gx_fillplginfo", "gx_plgstoprun", "gx_plgunloadreload"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Run(command), 0);
        EXPECT_EQ(Info(), std::vector<std::string>(std::size(kInfoVariables), "before"));
    }
    EXPECT_TRUE(m_record->IsLoaded());
    EXPECT_FALSE(m_record->IsStopped());
}

TEST_F(PluginCommands, FillStopRunAndUnloadReloadShowThePluginsState)
{
    FindCVar("gs_plgname")->SetString("GAME MODE TEST PLUGIN");
    EXPECT_EQ(Run("gx_fillplginfo"), 0);
    EXPECT_EQ(Info(), (std::vector<std::string>{"Two modes for the tests", "zintar tests", "zintar", "0,1", "Running",
                                                "Loaded"}));
    EXPECT_STREQ(FindCVar("gs_plgname")->String(), "GAME MODE TEST PLUGIN") << "the name is not rewritten";

    // gx_plgstoprun toggles the state: the first call stops the plug-in and the second runs it
    // again.
    Run("gx_plgstoprun");
    EXPECT_STREQ(FindCVar("gs_plgstate")->String(), "Stopped");
    EXPECT_TRUE(m_record->IsStopped());
    Run("gx_plgstoprun");
    EXPECT_STREQ(FindCVar("gs_plgstate")->String(), "Running");
    EXPECT_FALSE(m_record->IsStopped());

    ASSERT_NE(FindCVar("respawn"), nullptr) << "the plug-in's own command";
    // gx_plgunloadreload also toggles: unloading marks the plug-in Stopped and removes respawn,
    // and reloading restores Loaded, Running and the command.
    Run("gx_plgunloadreload");
    EXPECT_FALSE(m_record->IsLoaded());
    EXPECT_STREQ(FindCVar("gs_plgloadstate")->String(), "Unloaded");
    EXPECT_STREQ(FindCVar("gs_plgstate")->String(), "Stopped");
    EXPECT_EQ(FindCVar("respawn"), nullptr) << "no command may call into a library that is gone";

    Run("gx_plgunloadreload");
    EXPECT_TRUE(m_record->IsLoaded());
    EXPECT_STREQ(FindCVar("gs_plgloadstate")->String(), "Loaded");
    EXPECT_STREQ(FindCVar("gs_plgstate")->String(), "Running");
    EXPECT_NE(FindCVar("respawn"), nullptr);
}

}  // namespace
