/*
 * Walks the host's loaded plug-ins, looks up "PtkTestSetTickSource" in each one's module, hands
 * any that export it GetTickCount, and reports whether at least one took it.
 */
#include "tests/ptk/plugin_ticks.h"

#include "core/plugins/plugin_host.h"
#include "platform/win32.h"

namespace ptk_test {

bool DrivePluginTicksByTickCount()
{
    using SetTickSourceFn = void (*)(DWORD(*)());
    bool driven = false;
    for (s32_t i = 0; i < g_pluginHost.PluginCount(); ++i) {
        void* module = g_pluginHost.Plugin(i)->Module();
        // A plug-in record with no module is skipped, so GetProcAddress never gets a null handle.
        auto set = module ? reinterpret_cast<SetTickSourceFn>(
                                GetProcAddress(static_cast<HMODULE>(module), "PtkTestSetTickSource"))
                          : nullptr;
        if (set) {
            set(&GetTickCount);
            driven = true;
        }
    }
    return driven;
}

}  // namespace ptk_test
