// The options: the sound switch, the resolution switch and the start-up resolution. Stored
// choices take effect without raising their own change, and the resolution choice never
// grows the screen past its start-up size.

#include <gtest/gtest.h>

#include <optional>

#include "engine/audio.hpp"
#include "lobby/options.hpp"
#include "lobby_fixture.hpp"

namespace lobby_test {
namespace {

// Stored choices, listener state and screen size are put in place first, and the lobby or the
// start scene is loaded after them, because the components under test pick them up while starting.
// Results are read back from the engine and the store, and for the toggles from their position.
// Both switches are then driven by hand, where a change has to reach the engine and the store
// together.
engine::Resolution resolution() {
    return engine::app().current_resolution();
}

void expect_resolution(int width, int height, int refresh) {
    EXPECT_EQ(resolution().width, width);
    EXPECT_EQ(resolution().height, height);
    EXPECT_EQ(resolution().refresh_rate, refresh);
}

struct SoundCase {
    std::optional<std::int32_t> stored;
    bool muted;
};

TEST_F(LobbyTest, TheSoundSwitchTakesItsStoredStateWithoutChangingIt) {
    // Stored 1 is the one value here that mutes: absent, 0 and 5 all leave the sound on, so the
    // toggle shows the opposite of the stored flag.
    const SoundCase cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {5, false}};
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : std::string("absent"));
        fresh_engine();
        // Starts the listener in the opposite state to the expected one, so the check after
        // opening passes only if the lobby set it.
        engine::AudioListener::set_paused(!c.muted);
        if (c.stored)
            SecurityPlayerPrefs::SetInt(key::SoundOn, *c.stored);
        open_lobby();
        EXPECT_EQ(engine::AudioListener::paused(), c.muted);
        auto* sound = engine::find_object_of_type<lobby::SoundOnOff>();
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->soundtoggle.get()->is_on(), !c.muted);
        // No case stores -7, so reading it back for the absent case shows that opening the lobby
        // wrote nothing.
        EXPECT_EQ(stored(key::SoundOn, -7), c.stored.value_or(-7)) << "written at start";
    }
    auto* sound = engine::find_object_of_type<lobby::SoundOnOff>();
    frame().SelectMenu(5);
    sound->soundtoggle.get()->set_is_on(false);
    EXPECT_TRUE(engine::AudioListener::paused());
    EXPECT_EQ(stored(key::SoundOn, 0), 1);
    sound->soundtoggle.get()->set_is_on(true);
    EXPECT_FALSE(engine::AudioListener::paused());
    EXPECT_EQ(stored(key::SoundOn, 1), 0);
}

TEST_F(LobbyTest, WithoutItsToggleTheSoundSwitchStillSetsTheListener) {
    SecurityPlayerPrefs::SetInt(key::SoundOn, 1);
    engine::AudioListener::set_paused(false);
    // The component sits on a bare object with no toggle assigned; one frame lets it start, and
    // stored 1 must still pause the listener.
    engine::create_object("Sound")->add_component<lobby::SoundOnOff>();
    engine::testing::step_frames(1);
    EXPECT_TRUE(engine::AudioListener::paused());
}

TEST_F(LobbyTest, TheResolutionSwitchHalvesAndRestoresTheStartUpSize) {
    engine::app().set_screen(1440, 2560, 320.0f, 60);
    open_lobby();
    auto* graphics = engine::find_object_of_type<lobby::GrapicOptionWindow>();
    ASSERT_NE(graphics, nullptr);
    EXPECT_TRUE(graphics->btn.get()->is_on());
    expect_resolution(1440, 2560, 60);

    graphics->ScreenSetting(false);
    expect_resolution(720, 1280, 30);
    EXPECT_EQ(stored(key::HDOn, -1), 0);
    graphics->ScreenSetting(false);  // the stored choice: nothing
    expect_resolution(720, 1280, 30);
    graphics->ScreenSetting(true);
    // The size comes back but the refresh rate stays at 30; the start-up 60 is not restored.
    expect_resolution(1440, 2560, 30);
    EXPECT_EQ(stored(key::HDOn, -1), 1);
    graphics->ScreenSetting(true);
    expect_resolution(1440, 2560, 30);
}

TEST_F(LobbyTest, AStoredChoiceThatIsNeitherNeverGrowsTheScreen) {
    engine::app().set_screen(1440, 2560, 320.0f, 60);
    SecurityPlayerPrefs::SetInt(key::HDOn, 5);
    open_lobby();
    auto* graphics = engine::find_object_of_type<lobby::GrapicOptionWindow>();
    EXPECT_FALSE(graphics->btn.get()->is_on());
    // Taking the stored state resized nothing.
    expect_resolution(1440, 2560, 60);
    // Stored 5 left the toggle off with the screen at full size. Switching on sets 1440x2560
    // again; doubling what is shown would have given 2880x5120.
    graphics->ScreenSetting(true);
    expect_resolution(1440, 2560, 30);
    EXPECT_EQ(stored(key::HDOn, -1), 1);
}

TEST_F(LobbyTest, TheToggleDrivesTheSwitch) {
    engine::app().set_screen(1000, 600, 320.0f, 60);
    open_lobby();
    frame().SelectMenu(5);
    auto* graphics = engine::find_object_of_type<lobby::GrapicOptionWindow>();
    graphics->btn.get()->set_is_on(false);
    expect_resolution(500, 300, 30);
    graphics->btn.get()->set_is_on(true);
    expect_resolution(1000, 600, 30);
}

struct StartCase {
    int width, height;
    float dpi;
    int expected_width, expected_height;
};

TEST_F(LobbyTest, TheStartUpSizeScalesDownToTheReferenceDensity) {
    // Above 320 dpi both sides are multiplied by 320/dpi: 1080 at 480 gives 720, and 1081 gives
    // 720.67, which becomes 721 and is not cut to 720. At 320 or below, including a reported 0,
    // the size stays as it is.
    const StartCase cases[] = {
        {1080, 1920, 480.0f, 720, 1280},  {1440, 2560, 640.0f, 720, 1280},
        {1080, 1920, 320.0f, 1080, 1920}, {1080, 1920, 240.0f, 1080, 1920},
        {1080, 1920, 0.0f, 1080, 1920},   {1081, 1921, 480.0f, 721, 1281},
        {1000, 600, 400.0f, 800, 480},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.dpi);
        fresh_engine();
        engine::app().set_screen(c.width, c.height, c.dpi, 60);
        ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kStartScene));
        expect_resolution(c.expected_width, c.expected_height, 60);
    }
}

TEST_F(LobbyTest, TheStoredHalfSizeHoldsFromStartUp) {
    engine::app().set_screen(1080, 1920, 480.0f, 60);
    SecurityPlayerPrefs::SetInt(key::HDOn, 0);
    ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kStartScene));
    // Density scaling comes first, 1080x1920 to 720x1280, and the stored 0 then halves that to
    // 360x640 and drops the rate to 30.
    expect_resolution(360, 640, 30);
    // The lobby's switch works from the start-up size, not from what is shown now.
    open_lobby();
    engine::find_object_of_type<lobby::GrapicOptionWindow>()->ScreenSetting(true);
    expect_resolution(720, 1280, 30);
}

}  // namespace
}  // namespace lobby_test
