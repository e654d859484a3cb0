#pragma once
// The lobby as the game builds it (the scene builders of build index 1), on a fresh engine
// with the development secrets and an in-memory store; the battle servers point at a port
// where nothing listens, so a battle scene a test loads never reaches one.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/app.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "lobby/game_start.hpp"
#include "lobby/lobby_frame.hpp"
#include "lobby/scene_loader.hpp"
#include "lobby/server_select.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "scenes/scenes.hpp"

namespace lobby_test {

namespace key = record::StoredKey;
using record::SecurityPlayerPrefs;

inline void fresh_engine() {
    engine::testing::reset_engine();
    engine::app().set_system_language(engine::SystemLanguage::english);
    engine::set_console_echo(false);
    engine::set_log_echo(false);
    engine::settings().set_override("battle.port", "1");
    scenes::register_all();
}

inline std::int32_t stored(std::string_view name, std::int32_t default_value) {
    return SecurityPlayerPrefs::GetInt(name, default_value);
}

inline std::string msg(int number) {
    return record::LanguageMgr::GetMsg(number);
}

// A scene object by name; fails the test when there is none.
inline engine::Object& object_named(std::string_view name) {
    engine::Object* o = scenes::find_scene_object(name);
    EXPECT_NE(o, nullptr) << name;
    if (o == nullptr)
        throw std::runtime_error("no object " + std::string(name));
    return *o;
}

inline void press(std::string_view name) {
    engine::Button* b = object_named(name).get_component<engine::Button>();
    ASSERT_NE(b, nullptr) << name;
    b->press();
}

// The button `child` of a window.
inline void press_in(std::string_view window, std::string_view child) {
    engine::Transform* t = object_named(window).transform().find(child);
    ASSERT_NE(t, nullptr) << window << "/" << child;
    t->object().get_component<engine::Button>()->press();
}

inline std::string text_of(const engine::Ref<engine::Text>& text) {
    const engine::Text* t = text.get();
    return t != nullptr ? t->text() : std::string("(no text)");
}

// A progress value, through the guarded write (a direct write would break the checksum).
inline void progress(std::string_view name, std::int32_t value) {
    ASSERT_TRUE(record::SaveDataSc::SetInt(name, value)) << name;
}

// The progress stored now no longer matches its save checksum (a value changed behind the
// guarded write's back), so the next guarded write is refused and resets the progress.
inline void break_save_checksum() {
    record::SaveDataSc::SetInt(key::TrophyPoint, 0);
    SecurityPlayerPrefs::SetInt(key::TrophyPoint, 4);
}

class LobbyTest : public ::testing::Test {
  protected:
    void SetUp() override { fresh_engine(); }
    void TearDown() override { engine::testing::reset_engine(); }

    // The lobby after its first frame (its panels have started).
    static void open_lobby() {
        ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kLobbyScene));
        engine::testing::step_frames(1);
    }

    static lobby::StartMainCam& frame() {
        return *engine::find_object_of_type<lobby::StartMainCam>(true);
    }
    static lobby::ItemShopManager& shop() {
        return *engine::find_object_of_type<lobby::ItemShopManager>(true);
    }
    static lobby::SceneLoader& loader() { return *lobby::SceneLoader::current; }

    // The popup's text while it is open; empty while it is closed.
    static std::string popup() {
        const lobby::LobbyMsg* m = lobby::LobbyMsg::current.get();
        if (m == nullptr || m->Msgbtn.get() == nullptr || !m->Msgbtn.get()->active_self())
            return {};
        return text_of(m->msgtex);
    }
    // The loading screen shows: a game start has begun.
    static bool departing() { return object_named(scenes::kLoadingScreenObject).active_self(); }
};

}  // namespace lobby_test
