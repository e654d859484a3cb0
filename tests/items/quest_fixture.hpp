/*
 * Prepares a scene in which quest tests can walk a player up to an NPC spot and see how the talk
 * button, the reward popup and the backpack react. SetUp creates the HUD, backpack, battle
 * registry and player by hand, then has the scene builder add the quest objects and keeps pointers
 * to their managers. The helpers read and move these shared objects directly, and time passes only
 * when a test steps it. TearDown resets the engine for the next test.
 */
#pragma once
// A battle scene's quest side as the battle scenes build it (the NPC spots, the trophy and
// quest managers, the talk button, the offer and result windows, the reward popup), with the
// backpack and a local player a test moves about; no battle session.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "items/backpack_fixture.hpp"
#include "items/npc_manager.hpp"
#include "items/quest_manager.hpp"
#include "items/trophy_manager.hpp"
#include "lobby/lobby_fixture.hpp"
#include "player/my_player.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "scenes/quest_scenes.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"
#include "world/object_state.hpp"

namespace quest_test {

namespace key = record::StoredKey;
using record::SecurityPlayerPrefs;

using lobby_test::break_save_checksum;
using lobby_test::msg;

// Reads the stored value, or 0 when nothing has been stored yet.
inline std::int32_t trophy_set() {
    return SecurityPlayerPrefs::GetInt(key::TrophyPoint, 0);
}

class QuestScene : public ::testing::Test {
  protected:
    void SetUp() override {
        lobby_test::fresh_engine();
        engine::Object* hud = engine::create_object("HUD");
        hud->add_component<engine::Canvas>();
        bag = backpack_test::add_backpack();
        registry = engine::create_object("BattleManager")->add_component<world::BattleManager>();
        body = engine::create_object("Player");
        body->add_component<world::ObjectState>();
        me = body->add_component<player::MyPlayer>();
        me->ObjType = 1;
        registry->myPlayer = me;
        // The current quest, NPC and trophy managers are read after this call, because it is what
        // builds them.
        scenes::build_battle_npcs(engine::active_scene(), *hud, scenes::kBattleScene);
        quests = items::QuestManager::current.get();
        npcs = items::NPCManager::current.get();
        ASSERT_NE(quests, nullptr);
        ASSERT_NE(npcs, nullptr);
        ASSERT_NE(items::TrophyManager::current.get(), nullptr);
        ASSERT_NE(bag, nullptr);
    }
    void TearDown() override { engine::testing::reset_engine(); }

    engine::Vector3 spot(int i) const {
        return npcs->NpcPos[static_cast<std::size_t>(i)]->position();
    }
    // The local player `distance` units from spot `i` along x.
    void stand_near(int i, float distance) {
        // Only x differs from the spot, so the distance is exact: 3 units from a spot at (2, 0, 5)
        // puts the player at (5, 0, 5).
        body->transform().set_position(spot(i) + engine::Vector3(distance, 0.0f, 0.0f));
    }
    // A spot counts as occupied while it has a living child; destroyed figures still attached are
    // ignored.
    bool has_figure(int i) const {
        for (engine::Transform* c : npcs->NpcPos[static_cast<std::size_t>(i)]->children())
            if (c->object().alive())
                return true;
        return false;
    }
    bool talk_shown() const { return quests->Btn->active_self(); }
    bool popup_shown() const { return quests->rewardWin->object().active_self(); }
    std::string popup_name() const { return quests->rewardWin->ItemName->text(); }
    std::int64_t held(world::ItemType type) const {
        const items::itemSlot* s = bag->FindItem(type);
        return s != nullptr ? s->GetItemCount() : 0;
    }
    void step_seconds(float seconds) {
        // Converts to frames at 60 per second. Adding 0.5 rounds to the nearest frame, as the cast
        // alone would drop one whenever the product fell just below a whole number.
        engine::testing::step_frames(static_cast<int>(seconds * 60.0f + 0.5f));
    }

    // None of these pointers own their object; they are valid from SetUp until the engine is
    // reset.
    items::InvenManager* bag = nullptr;
    world::BattleManager* registry = nullptr;
    engine::Object* body = nullptr;
    player::MyPlayer* me = nullptr;
    items::QuestManager* quests = nullptr;
    items::NPCManager* npcs = nullptr;
};

}  // namespace quest_test
