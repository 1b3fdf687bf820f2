// Handler tests: "mission.hnd" written into the mission folder of a fresh working folder and compiled
// as the mission start does, with the rule-script fixture's recording global functions.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_table.h"
#include "ai/envelopes/event_handlers.h"
#include "ai/envelopes/handler_compiler.h"
#include "ai/rules/script_events.h"
#include "ai/script/source_files.h"
#include "ai/rules/rule_script_fixture.h"
#include "support/files.h"
#include "support/test_paths.h"

class HandlerTest : public RuleScriptTest {
protected:
    void TearDown() override
    {
        ScriptDestroyRegistries();
        HandlerSetEventObject(nullptr);
        RuleScriptTest::TearDown();
    }
    // Writes the text as the mission's handler file and compiles it.
    bool CompileMission(const std::string& text)
    {
        WriteFileBytes(TempPath() + "/mission/mission.hnd", text);
        return HandlerCompileMission("mission");
    }
    // Registers an envelope of each name bound to its handler, then compiles the sample mission's own
    // handler file (data/sample/mission/map_01/mission.hnd) as the mission start does.
    testing::AssertionResult CompileSampleMission(std::initializer_list<std::pair<const char*, const char*>> envelopes)
    {
        for (const auto& [name, handler] : envelopes) {
            auto* envelope = new DOEnvelope(name);
            envelope->handlerName.Assign(handler);
            if (EnvelopeRegister(envelope) < 0)
                return testing::AssertionFailure() << "the envelope " << name << " was not registered";
        }
        const std::string text = ReadFileBytes(TestDataDir() + "/../../data/sample/mission/map_01/mission.hnd");
        if (text.empty())
            return testing::AssertionFailure() << "the sample's mission.hnd is missing";
        if (!CompileMission(text))
            return testing::AssertionFailure() << LogText();
        return testing::AssertionSuccess();
    }
    // Fires the handler's event of the index; false when the slot is empty.
    static bool Fire(EventHandler* handler, s32_t index, ScriptObject* sender = nullptr)
    {
        ScriptEvent* event = handler ? handler->GetEvent(index) : nullptr;
        if (!event)
            return false;
        event->Fire(sender, nullptr);
        return true;
    }
    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }
};
