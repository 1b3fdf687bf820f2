/*
 * Each folder is a function-local static made once, on first call, from a macro that the build
 * defines for this file alone.
 */
#include "support/test_paths.h"

const std::string& TestDataDir()
{
    static const std::string folder = ZINTAR_TEST_DATA_DIR;
    return folder;
}

const std::string& TestBinDir()
{
    static const std::string folder = ZINTAR_BIN_DIR;
    return folder;
}

const std::string& TestPluginDir()
{
    static const std::string folder = ZINTAR_TEST_PLUGIN_DIR;
    return folder;
}

const std::string& TestEditorDir()
{
    static const std::string folder = ZINTAR_TEST_EDITOR_DIR;
    return folder;
}
