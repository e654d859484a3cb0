#pragma once
// A battle scene built by the game's own scene builder, with the world's outgoing messages
// recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/physics.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "scenes/scenes.hpp"
#include "session/main_title.hpp"
#include "world/battle_manager.hpp"
#include "world/later_hooks.hpp"
#include "world/my_player.hpp"
#include "world/network_obj.hpp"
#include "world/object_pool.hpp"
#include "world/object_state.hpp"
#include "world/outgoing.hpp"

namespace units_test {

// Spots of battle scene 2: open floor, water (no floor) and a rock (not tagged "F").
inline constexpr float kFloorX = 250.0f, kFloorZ = 400.0f;
inline constexpr float kWaterX = 350.0f, kWaterZ = 500.0f;
inline constexpr float kRockX = 121.0f, kRockZ = 121.0f;

class BattleTest : public ::testing::Test {
  protected:
    void SetUp() override { load(scenes::kBattleScene); }
    void TearDown() override {
        world::set_outgoing_observer({});
        world::later_hooks() = {};
        scenes::clear_battle_scene_steps();
    }

    void load(int build_index) {
        engine::testing::reset_engine();
        world::later_hooks() = {};
        sent.clear();
        world::set_outgoing_observer(
            [this](const world::OutgoingMessage& m) { sent.push_back(m); });
        scenes::register_all();
        ASSERT_TRUE(engine::runtime().load_scene_now(build_index));
        // The world is tested without a battle server: the scene's session would otherwise
        // give up on its connection after 5 s and return to the lobby.
        if (CMainTitle* session = engine::find_object_of_type<CMainTitle>(true))
            engine::destroy(&session->object());
        engine::testing::step_frames(1);
        ASSERT_NE(world::BattleManager::current.get(), nullptr);
    }

    world::BattleManager& bm() { return *world::BattleManager::current; }
    world::ObjectPool& pool() { return *world::ObjectPool::current; }

    std::vector<world::OutgoingMessage> sent_of(world::Outgoing kind) const {
        std::vector<world::OutgoingMessage> out;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(out),
                     [kind](const auto& m) { return m.kind == kind; });
        return out;
    }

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
    world::MyPlayer* local_player(std::int32_t sn = 7,
                                  engine::Vector3 pos = {kFloorX, 0, kFloorZ}) {
        bm().m_MySN = sn;
        bm().AddPlayer(sn, 100, 100, -1, pos, 3);
        return bm().myPlayer.get();
    }

    // A collider that is not floor, standing over (x, z).
    static void add_rock(float x, float z) {
        engine::Object* rock = engine::create_object("TestRock");
        rock->transform().set_position(engine::Vector3(x, 2.0f, z));
        rock->add_component<engine::BoxCollider>()->set_size(engine::Vector3(2.0f, 4.0f, 2.0f));
    }

    std::vector<world::OutgoingMessage> sent;
};

}  // namespace units_test
