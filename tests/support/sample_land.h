// The fixtures of the tests that load a map on the render core of a hidden window: RenderCoreTest
// starts the console, the script cache, the render core and the draw lists in a fresh folder of the
// test's own and lets the whole map world go afterwards; SampleLandTest loads the sample's land
// "hills" on it as the mission "map_01" loads it.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/console/console.h"
#include "core/files/script_file.h"
#include "map/materials/material_table.h"
#include "map/terrain/map_load.h"
#include "render/device/render_device.h"
#include "scene/draw_records/draw_lists.h"
#include "support/engine_log.h"
#include "support/files.h"
#include "support/keep_var.h"
#include "support/map_world.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/test_window.h"

namespace test_support {

inline std::filesystem::path SampleFolder()
{
    return std::filesystem::path(TestDataDir()) / ".." / ".." / "data" / "sample";
}

// Whether the sample's land comes with the mission's road.
enum class SampleRoad { Without, With };

// The mission's road, "mission.rds", and the road's texture copied into the working folder.
inline void CopySampleRoad()
{
    namespace fs = std::filesystem;
    fs::create_directories("component/_common");
    fs::copy(SampleFolder() / "component/_common/road.tga", "component/_common/road.tga");
    fs::create_directories("mission/map_01");
    fs::copy(SampleFolder() / "mission/map_01/mission.rds", "mission/map_01/mission.rds");
}

// The sample's land with its scripts and the files of the mission "map_01" that its load reads,
// copied into the working folder, the mission's settings with a small lightmap without bounced light
// (the light plays no part in where things lie); the road with it when asked.
inline void CopySampleLand(SampleRoad road)
{
    namespace fs = std::filesystem;
    const fs::path sample = SampleFolder();
    for (const char* folder : {"component/land", "script"}) {
        fs::create_directories(folder);
        fs::copy(sample / folder, folder, fs::copy_options::recursive);
    }
    fs::create_directories("mission/map_01");
    fs::copy(sample / "mission/map_01/vegclip.dat", "mission/map_01/vegclip.dat");
    if (road == SampleRoad::With)
        CopySampleRoad();
    ASSERT_TRUE(WriteFileBytes("mission/map_01/mission.cfg", ReadFileBytes(sample / "mission/map_01/mission.cfg") +
                                                                 "milmapsize = 32\nmigisamples = 0\n"));
}

}  // namespace test_support

class RenderCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartFolder();
        StartCore();
    }
    void TearDown() override
    {
        test_support::ShutDownMapWorld();
        m_folder.reset();
    }

    // The fresh folder made the working folder (the engine log stays where the process started).
    void StartFolder()
    {
        engine_log::StartFolder();
        m_folder = std::make_unique<TempDir>();
    }
    // The console, the script cache, the render core at the display size given and the draw lists.
    void StartCore(UINT width = 64, UINT height = 48)
    {
        ConStartup();
        CreateScriptCache();
        ASSERT_EQ(RenderInit(m_window.Handle()), 0);
        SceneDrawListsInit();
        ASSERT_EQ(RenderSetDisplayMode(width, height, 0, D3DFMT_X8R8G8B8, D3DFMT_D24S8, true, 2), 0);
    }

    KeepAllVars m_keptVars;  // a load's reset and the mission's settings set console variables
    std::unique_ptr<TempDir> m_folder;
    TestWindow m_window;
};

class SampleLandTest : public RenderCoreTest {
protected:
    void SetUp() override { LoadSampleLand(test_support::SampleRoad::Without); }

    // The sample's land copied in and loaded as a mission loads it, on a display of the size given.
    void LoadSampleLand(test_support::SampleRoad road, UINT width = 64, UINT height = 48)
    {
        StartFolder();
        ASSERT_NO_FATAL_FAILURE(test_support::CopySampleLand(road));
        ASSERT_NO_FATAL_FAILURE(StartCore(width, height));
        MaterialsLoad();
        ASSERT_EQ(MapLoad(EngineString("hills"), EngineString("mission\\map_01")), 0);
    }
};
