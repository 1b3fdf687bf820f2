/*
 * Prepares what front-end tests read: the test font made from a system TrueType file into two
 * textures and a script section, blank TGA pictures, and the sample front end copied into the
 * temporary folder. The fixture makes the temporary folder before the render core starts. It frees
 * the front end's fonts, cached scripts and textures before the core shuts down, and removes the
 * folder last.
 */
#include "support/gui_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "core/files/byte_io.h"
#include "core/files/script_file.h"
#include "gui/texts/fonts.h"
#include "render/textures/texture_manager.h"
#include "support/engine_log.h"
#include "support/files.h"
#include "support/test_paths.h"

namespace gui_test {

std::string TrueTypeFolder()
{
    const char* folder = std::getenv("ZINTAR_TRUETYPE_DIR");
    // An empty variable counts as unset.
    return folder && *folder ? folder : "/usr/share/fonts/truetype/dejavu";
}

fontmake::FontRequest TestFontRequest()
{
    fontmake::FontRequest request;
    request.name = "test";
    request.trueTypeFile = "DejaVuSans.ttf";
    request.pixelHeight = 12;
    request.firstCode = 32;
    request.lastCode = 126;
    return request;
}

bool WriteTestFont(const std::string& folder, std::string* error, const std::string& before)
{
    const fontmake::FontRequest request = TestFontRequest();
    const std::filesystem::path trueType = std::filesystem::path(TrueTypeFolder()) / request.trueTypeFile;
    const std::string bytes = ReadFileBytes(trueType);
    // An empty read is taken as a missing file, and the message names the package that supplies
    // it.
    if (bytes.empty()) {
        *error = trueType.string() + " missing: scripts/setup installs fonts-dejavu-core";
        return false;
    }
    fontmake::MadeFont font;
    if (!fontmake::MakeFont(request, bytes, &font, error))
        return false;
    const std::filesystem::path gui = std::filesystem::path(folder) / "component" / "gui";
    // The textures go under component/gui and the section goes after the caller's text in
    // font.scr; the first write that fails skips the rest.
    if (!WriteFileBytes(gui / (fontmake::GlyphTextureName(request) + ".tga"), font.glyphImage) ||
        !WriteFileBytes(gui / (fontmake::GlowTextureName(request) + ".tga"), font.glowImage) ||
        !WriteFileBytes(std::filesystem::path(folder) / "script" / "font.scr", before + font.section)) {
        *error = "cannot write the test font under " + folder;
        return false;
    }
    return true;
}

std::string BlankTga(int width, int height)
{
    // 18 header bytes, then 4 bytes per pixel: 2 x 3 pixels make 18 + 24 = 42 bytes.
    std::string bytes(18 + std::size_t(width) * height * 4, '\0');
    ByteBufferWriter writer(bytes.data(), bytes.size());
    const u8_t header[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    writer.WriteBytes(header, sizeof header);
    writer.WriteU16(static_cast<u16_t>(width));
    writer.WriteU16(static_cast<u16_t>(height));
    writer.WriteU8(32);
    writer.WriteU8(0x28);
    const u8_t white[4] = {255, 255, 255, 0};
    for (int i = 0; i < width * height; ++i)
        writer.WriteBytes(white, 4);
    return bytes;
}

void GuiTest::SetUp()
{
    // The log lies in the folder the tests started in: taken before the working folder changes.
    engine_log::StartFolder();
    m_tempDir = std::make_unique<TempDir>();
    RenderCore::SetUp();
    // The mode is set again at the GUI's 320 x 240, over the core's own 64 x 48.
    ASSERT_EQ(RenderSetDisplayMode(kScreenWidth, kScreenHeight, 0, D3DFMT_X8R8G8B8, D3DFMT_D24S8, true, 2), 0);
}

void GuiTest::CopySampleFrontEnd() const
{
    namespace fs = std::filesystem;
    const fs::path sample = fs::path(TestDataDir()) / ".." / ".." / "data" / "sample";
    for (const char* folder : {"script", "component/gui", "locale", "sound/gui"}) {
        fs::create_directories(fs::path(TempPath()) / folder);
        fs::copy(sample / folder, fs::path(TempPath()) / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

void GuiTest::TearDown()
{
    FontsFree();
    DestroyScriptCache();
    TexturesReleaseAll();
    RenderCore::TearDown();
    m_tempDir.reset();
}

}  // namespace gui_test
