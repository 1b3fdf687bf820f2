// The folders the tests read from and run programs in. The build gives their absolute paths to
// test_paths.cpp alone, so that every other test source compiles to the same command in any clone
// (and is found in ccache by a clone at another path).
#pragma once
#include <string>

// The tests' own data: tests/data in the source tree (the source tree's root is two folders up).
const std::string& TestDataDir();
// The folder of the built programs and plug-ins (zintar, aff_make, map_author, plugins/).
const std::string& TestBinDir();
// The folder of the ".plg" test plug-ins that the plug-in host tests load.
const std::string& TestPluginDir();
// The folder of the test editor libraries, one sub-folder per variant.
const std::string& TestEditorDir();
