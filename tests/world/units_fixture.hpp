#pragma once
// A battle scene built by the game's own scene builder, with the world's messages to the
// battle server read from a loopback listener (127.0.0.1) standing in for it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_fixture.hpp"
#include "battle/main_title.hpp"
#include "engine/physics.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "player/my_player.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"
#include "world/network_obj.hpp"
#include "world/object_pool.hpp"
#include "world/object_state.hpp"

namespace units_test {

// Spots of battle scene 2: open floor, water (no floor) and a rock (not tagged "F").
inline constexpr float kFloorX = 250.0f, kFloorZ = 400.0f;
inline constexpr float kWaterX = 350.0f, kWaterZ = 500.0f;
inline constexpr float kRockX = 121.0f, kRockZ = 121.0f;

// One message of the world's own: a respawn request, a movement report, a target report or
// a hit taken from a monster, with the SN it carries (and the position, for the first two).
struct WorldMessage {
    std::int16_t id = 0;
    std::int32_t sn = 0;
    float x = 0.0f;
    float z = 0.0f;
};

class BattleTest : public ::testing::Test {
  protected:
    void SetUp() override { load(scenes::kBattleScene); }
    void TearDown() override { scenes::clear_battle_scene_steps(); }

    void load(int build_index) {
        reader.reset();
        server = std::make_unique<battle_test::LoopbackServer>();
        engine::testing::reset_engine();
        scenes::register_all();
        ASSERT_TRUE(battle_test::load_scene_without_session(build_index, 1.0f / 60.0f));
        ASSERT_NE(world::BattleManager::current.get(), nullptr);
        ASSERT_NE(battle_test::connect_manager(*server), nullptr);
        reader = std::make_unique<battle_test::SentReader>(*server);
    }

    // The world's messages sent so far, in order, and of one id.
    std::vector<WorldMessage> sent() {
        namespace id = battle_test::id;
        std::vector<WorldMessage> out;
        for (const battle_test::Sent& s : reader->all()) {
            if (s.id == id::RESPAWN || s.id == id::MOVING_USER) {
                out.push_back({s.id, s.i32(0), s.f32(4), s.f32(8)});
            } else if (s.id == id::ATTACKSTART || s.id == id::SETHP_ME) {
                out.push_back({s.id, s.i32(0)});
            }
        }
        return out;
    }
    std::vector<WorldMessage> sent_of(std::int16_t message) {
        std::vector<WorldMessage> out = sent();
        std::erase_if(out, [message](const WorldMessage& m) { return m.id != message; });
        return out;
    }
    void forget_sent() { reader->forget(); }

    world::BattleManager& bm() { return *world::BattleManager::current; }
    world::ObjectPool& pool() { return *world::ObjectPool::current; }

    world::NetworkObj* monster(std::int32_t sn, engine::Vector3 pos = {kFloorX, 0, kFloorZ},
                               std::int32_t level = 1, std::int32_t hp = 100,
                               std::int32_t target = -1) {
        bm().AddMonster(sn, hp, 100, target, pos, level);
        return bm().FindUser(sn);
    }
    world::NetworkObj* resource(std::int32_t sn, engine::Vector3 pos = {kFloorX, 0, kFloorZ},
                                std::int32_t level = 1, std::int32_t hp = 10) {
        bm().AddObject(sn, hp, 10, -1, pos, level);
        return bm().FindUser(sn);
    }
    world::NetworkObj* remote_player(std::int32_t sn, engine::Vector3 pos = {kFloorX, 0, kFloorZ}) {
        bm().AddPlayer(sn, 100, 100, -1, pos, 3);
        return bm().FindUser(sn);
    }
    player::MyPlayer* local_player(std::int32_t sn = 7,
                                   engine::Vector3 pos = {kFloorX, 0, kFloorZ}) {
        bm().m_MySN = sn;
        bm().AddPlayer(sn, 100, 100, -1, pos, 3);
        return player::local_player();
    }

    // A collider that is not floor, standing over (x, z).
    static void add_rock(float x, float z) {
        engine::Object* rock = engine::create_object("TestRock");
        rock->transform().set_position(engine::Vector3(x, 2.0f, z));
        rock->add_component<engine::BoxCollider>()->set_size(engine::Vector3(2.0f, 4.0f, 2.0f));
    }

    std::unique_ptr<battle_test::LoopbackServer> server;
    std::unique_ptr<battle_test::SentReader> reader;
};

}  // namespace units_test
