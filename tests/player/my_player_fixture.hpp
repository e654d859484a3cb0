#pragma once
// The game's own battle scene with the local player, and a loopback listener (127.0.0.1)
// standing in for the battle server that reads every frame the client sends. The scene's
// session is replaced by a bare connection manager, so that nothing but the world talks.
//
// What the client sent is read after a fence: a HEART_SEND_REQ (a message nothing else
// sends) with a fresh number; once it has arrived, everything sent before it has too.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_fixture.hpp"
#include "battle/main_title.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"
#include "record/language_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"
#include "world/info_ui.hpp"
#include "world/items.hpp"
#include "world/object_state.hpp"
#include "world/play_zone.hpp"
#include "world/weather.hpp"

namespace my_player_test {

using battle_test::Sent;
namespace id = battle_test::id;

// Open floor of battle scene 2.
inline constexpr float kX = 250.0f, kZ = 400.0f;
inline constexpr std::int32_t kMe = 7;

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<battle_test::LoopbackServer>();
        battle_test::fresh_engine(server->port());
        scenes::register_all();
        ASSERT_TRUE(battle_test::load_scene_without_session(scenes::kBattleScene, 0.0f));
        ASSERT_NE(world::BattleManager::current.get(), nullptr);
        ASSERT_NE(battle_test::connect_manager(*server), nullptr);
        reader = std::make_unique<battle_test::SentReader>(*server);
    }
    void TearDown() override { engine::testing::reset_engine(); }

    world::BattleManager& bm() { return *world::BattleManager::current; }

    // The local player at (x, z) with the given hit points, after its first frame.
    player::MyPlayer* spawn(float x = kX, float z = kZ, std::int32_t hp = 100,
                            std::int32_t max_hp = 100) {
        bm().m_MySN = kMe;
        bm().AddPlayer(kMe, hp, max_hp, -1, {x, 0, z}, 3);
        player::MyPlayer* me = player::local_player();
        if (me != nullptr)
            engine::testing::step_frames(1, 0.0f);
        return me;
    }

    // Everything the client sent so far, and of one id.
    const std::vector<Sent>& sent() { return reader->all(); }
    std::vector<Sent> sent(std::int16_t message) { return reader->of(message); }
    void forget_sent() { reader->forget(); }
    // The int32 values of every message of `message` (its first field).
    std::vector<std::int32_t> firsts(std::int16_t message) {
        std::vector<std::int32_t> out;
        for (const Sent& s : sent(message))
            out.push_back(s.i32(0));
        return out;
    }

    // The HUD's first-line texts shown so far, in order.
    static std::vector<std::string> hud_lines() {
        std::vector<std::string> out;
        for (const std::string& line : engine::journal().texts(engine::JournalKind::console)) {
            if (line.starts_with("[hud] "))
                out.push_back(line.substr(6));
        }
        return out;
    }
    static std::string msg(int index) { return record::LanguageMgr::GetMsg(index); }

    // The day and night cycle held by day or at night for the next minute.
    static void set_day(bool day) {
        world::Weather* w = world::Weather::current.get();
        if (w == nullptr)
            w = engine::create_object("Weather")->add_component<world::Weather>();
        w->GameTimer = day ? 10.0f : 200.0f;
        w->IsSunMoon = day;
    }

    static void store(std::string_view key, std::int32_t value) {
        record::SecurityPlayerPrefs::SetInt(key, value);
    }
    static std::int32_t stored(std::string_view key, std::int32_t fallback) {
        return record::SecurityPlayerPrefs::GetInt(key, fallback);
    }

    std::unique_ptr<battle_test::LoopbackServer> server;
    std::unique_ptr<battle_test::SentReader> reader;
};

}  // namespace my_player_test
