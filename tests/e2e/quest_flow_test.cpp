// Trophies and a delivery quest in a battle against the stand-in battle server: the server's
// own-rank report reaches a point trophy, whose popup shows at once; the player walks up to
// an NPC, whose figure comes to life and chats, and delivers its quest through the scene's
// talk button and offer window; the console shows it all.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "e2e/e2e_fixture.hpp"
#include "engine/ui.hpp"
#include "items/inven_manager.hpp"
#include "items/npc_manager.hpp"
#include "items/quest_manager.hpp"
#include "items/trophy_manager.hpp"
#include "record/language_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "scenes/quest_scenes.hpp"
#include "world/ranking.hpp"

namespace e2e {
namespace {

void press(engine::Object* o) {
    ASSERT_NE(o, nullptr);
    o->get_component<engine::Button>()->press();
}

TEST(QuestFlow, APointTrophyIsWonAndAQuestIsDeliveredInBattle) {
    Battle b(BattleOptions::server({"--units", "0", "--resources", "0", "--seed", "5"}));
    // The set bought in the lobby holds a bonfire: what the NPC of quest 6 asks for.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::GameItem, 3);
    b.join_and_spawn();
    items::QuestManager* quests = items::QuestManager::current.get();
    items::NPCManager* npcs = items::NPCManager::current.get();
    ASSERT_NE(quests, nullptr);
    ASSERT_NE(npcs, nullptr);
    const auto held = [](world::ItemType type) -> std::int64_t {
        const items::itemSlot* s = items::InvenManager::current->FindItem(type);
        return s != nullptr ? s->GetItemCount() : 0;
    };
    ASSERT_TRUE(b.run_until([&] { return held(world::ItemType::CAMPFIRE) == 1; }, 10));

    // 320 points: the highest threshold reached, 300, wins trophy 12.
    ASSERT_TRUE(
        b.run_until([&] { return b.relay().send_to_client(id::RANK_ME, rank_me(1, 1, 320)); }, 5));
    ASSERT_TRUE(b.run_until([] { return items::TrophyManager::CheckData(12); }, 10));
    EXPECT_FALSE(items::TrophyManager::CheckData(11));
    EXPECT_TRUE(quests->rewardWin->object().active_self());
    EXPECT_TRUE(Battle::console_has("[trophy] won Passion of intermediate (loot 12)"));
    EXPECT_TRUE(Battle::console_has("[trophy] the reward popup shows 중수의 열정 (loot 12)"));
    quests->rewardWin->object().set_active(false);

    // The player walks up to the NPC of quest 6 (here: steps there).
    engine::Transform& spot = *npcs->NpcPos[6];
    b.me()->transform().set_position(spot.position() + engine::Vector3(2.0f, 0.0f, 0.0f));
    ASSERT_TRUE(b.run_until([&] { return quests->selectindex == 6; }, 5)) << "no NPC in reach";
    EXPECT_TRUE(spot.child_count() > 0);
    EXPECT_TRUE(Battle::console_has("[quest] NPC 6 is in talking reach"));
    ASSERT_TRUE(b.run_until(
        [] {
            for (const std::string& line : engine::journal().texts(engine::JournalKind::console))
                if (line.rfind("[npc] NPC 6: ", 0) == 0)
                    return true;
            return false;
        },
        6))
        << "the figure did not chat";

    press(scenes::find_scene_object(scenes::kTalkButtonObject));
    EXPECT_TRUE(Battle::console_has("[quest] NPC 6 asks: " + record::LanguageMgr::GetMsg(290)));
    engine::Object* offer = scenes::find_scene_object(scenes::kQuestWindowObject);
    ASSERT_TRUE(offer->active_self());
    press(&offer->transform().find(scenes::kYesButtonObject)->object());
    EXPECT_EQ(held(world::ItemType::CAMPFIRE), 0);
    EXPECT_TRUE(items::TrophyManager::CheckData(6));
    EXPECT_TRUE(
        Battle::console_has("[quest] NPC 6 delivered: " + record::LanguageMgr::GetMsg(374)));
    EXPECT_TRUE(Battle::console_has("[trophy] won Portal Map (loot 6)"));
    // Its popup 1.5 s later.
    ASSERT_TRUE(b.run_until([&] { return quests->rewardWin->object().active_self(); }, 3));
    EXPECT_EQ(quests->rewardWin->ItemName->text(), "포탈 지도");
    // Both trophies are kept in the stored bits.
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::TrophyPoint, 0),
              (1 << 13) | (1 << 7));
    EXPECT_TRUE(b.session()->network_manager()->is_connected());
}

}  // namespace
}  // namespace e2e
