// The reload key heard in the first-person view: the sample soldier's rifle with a reload sound laid
// in the sound folder, the frames run as the game runs them (the player's weapon steps, the view's
// animations and the requests they raise, the player's update that posts them, the frame's sound view)
// and the player's sound update at each frame's end.
#include <gtest/gtest.h>

#include <string>

#include "actors/weapons/first_person_weapon.h"
#include "core/sound/sound_sets.h"
#include "core/sound/sound_source.h"
#include "core/sound/sound_system.h"
#include "platform/audio.h"
#include "support/render_test_support.h"
#include "scene/draw_records/draw_lists.h"
#include "tests/core/sound/sound_fixture.h"
#include "tests/game/player/player_weapon_fixture.h"

namespace {

using namespace player_weapon_test;

class PlayerReloadSound : public PlayerWeaponFrames {
protected:
    void SetUp() override
    {
        PlayerWeaponFrames::SetUp();
        // The view animates as it draws: a small device to draw on.
        ASSERT_NE(m_window.Handle(), nullptr);
        ASSERT_EQ(RenderInit(m_window.Handle()), 0);
        SceneDrawListsInit();
        ASSERT_EQ(RenderSetDisplayMode(64, 48, 0, D3DFMT_X8R8G8B8, D3DFMT_D24S8, true, 2), 0);
        AudioChooseDevice(AudioDeviceChoice::Loopback);
        ASSERT_TRUE(SoundInit(nullptr));
        GamePlayerSoundView() = PlayerSoundView{};
        ASSERT_TRUE(weapon_test::ApplyLine(*m_rifle, "weapon_sound rifle"));
        ASSERT_NE(m_rifle->sound->soundTable, nullptr);
        ASSERT_NE(m_rifle->sound->soundTable->Pick(SOUND_RELOAD, false, 0), nullptr);
    }
    void TearDown() override
    {
        // The view's drawn-weapon record names the rifle's meshes, which go with the soldier.
        FirstPersonViewResetFrameState();
        SoundShutdown();
        GamePlayerSoundView() = PlayerSoundView{};
        AudioChooseDevice(AudioDeviceChoice::System);
        VideoShutdown();
        RenderShutdown(true);
        PlayerWeaponFrames::TearDown();
    }
    static std::string Heard() { return sound_test::HeardAndStopped(); }
    // One game frame with these actions held: the player's update posts what the view asked in the
    // frame before, the weapon steps run, the view animates, and the frame's end writes the sound
    // view for the sound update. What it played.
    std::string PlayedFrame(std::initializer_list<u8_t> held)
    {
        FirstPersonWeaponUpdate(*m_soldier);
        Frame(held);
        if (RenderBeginFrame() == 0) {
            RenderSetupCamera(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.2f, 1);
            RenderFirstPersonView();
            RenderEndFrame(true);
        }
        GameWritePlayerSoundView(true);
        SoundUpdatePlayer();
        return Heard();
    }

    TestWindow m_window;
};

TEST_F(PlayerReloadSound, TheReloadKeyPlaysTheRiflesReloadSound)
{
    // The rifle is drawn first; the reload key does nothing until it is.
    for (int frame = 0; frame < 40 && g_firstPersonView.switching; ++frame)
        PlayedFrame({});
    ASSERT_FALSE(g_firstPersonView.switching);
    // What the view asked for as the draw ended (the sample's rifle sounds its switch) plays a
    // frame later: heard and let go before the reload.
    PlayedFrame({});
    m_rifle->roundsInGun = 10;
    // The sample's rifle also sounds the steps of its reload's animation: all it played in a second.
    std::string heard;
    for (int frame = 0; frame < 10 && heard.find("rifle_reload.wav") == std::string::npos; ++frame)
        heard +=
            " " + PlayedFrame(frame == 0 ? std::initializer_list<u8_t>{ACTION_RELOAD} : std::initializer_list<u8_t>{});
    EXPECT_TRUE(m_soldier->reloading);
    EXPECT_NE(heard.find("rifle_reload.wav"), std::string::npos) << "heard: '" << heard << "'";
}

}  // namespace
