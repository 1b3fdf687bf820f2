// The plug-in's face towards the program: the four exports and the event dispatcher, and one export
// for tests. The events build and destroy the registries; anything thrown inside stays inside.
#pragma once
#include <cstdint>

#include "core/plugins/plugin_api.h"

PLUGIN_EXPORT PluginVersion GetVer();
PLUGIN_EXPORT const char* const* GetInfo();
PLUGIN_EXPORT std::int32_t InitCommunication(HostCallbackBlock* block);
PLUGIN_EXPORT std::int32_t HookProc(std::uint32_t code, PluginWord parameter);
// Test support, not part of the plug-in's face: a test that runs the program hands the loaded
// plug-in the program's tick clock (null: the plug-in's own again), so that emission follows the time
// the test drives instead of how long its frames really take.
PLUGIN_EXPORT void PtkTestSetTickSource(std::uint32_t (*source)());

namespace ptk {
// Map unload without the event: every registry and running list goes (tests start over with it).
void UnloadAll();
bool IsLoaded();
}  // namespace ptk
