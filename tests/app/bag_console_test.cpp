// What the headless client does with the backpack: the "[bag]" lines it prints from the
// backpack's events, and the self-playing player's taps (it eats when hungry, wears the best
// axe it holds, places a bonfire at night).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/autoplay.hpp"
#include "app/bag_watch.hpp"
#include "items/inven_manager.hpp"
#include "player/my_player_fixture.hpp"
#include "world/charactor_equip.hpp"

namespace {

using enum world::ItemType;
using my_player_test::PlayerTest;
namespace id = battle_test::id;

std::vector<std::string> bag_lines() {
    std::vector<std::string> out;
    for (const std::string& l : engine::journal().texts(engine::JournalKind::console)) {
        if (l.starts_with("[bag]"))
            out.push_back(l);
    }
    return out;
}

class BagConsole : public PlayerTest {
  protected:
    items::InvenManager& bag() { return *items::InvenManager::current; }
    void give(world::ItemType type, std::int64_t count) {
        items::itemSlot* slot = bag().FindItem(NULL_ITEM);
        ASSERT_NE(slot, nullptr);
        slot->AddItem(type, bag().GetImage(type), count, items::InvenManager::GetName(type));
    }
};

TEST_F(BagConsole, EveryChangeToTheBagIsALine) {
    app::BagWatch watch;
    watch.after_frame();
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    engine::journal().clear();

    EXPECT_TRUE(bag().GetItem(BRANCH, 2));
    EXPECT_TRUE(bag().GetItem(BRANCH, 1));
    give(AXE1, 1);
    give(LEAF, 3);
    give(AMETHYST, 9998);
    give(ORC, 1);
    give(OGRE, 1);
    EXPECT_FALSE(bag().GetItem(AMETHYST, 5));
    EXPECT_FALSE(bag().GetItem(RAWMEAT, 1));
    me->SetMan(10);
    bag().FindItem(LEAF)->OnClick();
    bag().FindItem(BRANCH)->OnClick();
    ASSERT_TRUE(me->myEquip->OnUpdateItem(world::kWeaponSlot, 1));
    ASSERT_TRUE(me->myEquip->OnUpdateItem(world::kWeaponSlot, 0));
    EXPECT_EQ(bag_lines(), (std::vector<std::string>{
                               "[bag] got 2 Wood, 2 held",
                               "[bag] got 1 Wood, 3 held",
                               "[bag] got 1 Amethyst, 9999 held",
                               "[bag] stack full: 4 Amethyst did not fit",
                               "[bag] full: no room for 1 Raw Meat",
                               "[bag] ate Fruit, 2 left",
                               "[bag] threw away Wood, 2 left",
                               "[bag] equipped Wooden Axe",
                               "[bag] took off Wooden Axe",
                           }));

    // The next battle's backpack is listened to in its turn; the old one is forgotten.
    ASSERT_TRUE(battle_test::load_scene_without_session(scenes::kBattleScene, 0.0f));
    watch.after_frame();
    engine::journal().clear();
    EXPECT_TRUE(items::InvenManager::current->GetItem(GOLD, 4));
    EXPECT_EQ(bag_lines(), std::vector<std::string>{"[bag] got 4 Gold, 4 held"});
}

TEST_F(BagConsole, TheSelfPlayingPlayerUsesTheBagAsAPlayerWould) {
    app::AutoPlay autoplay(7);
    player::MyPlayer* me = spawn();
    ASSERT_NE(me, nullptr);
    set_day(true);
    give(LEAF, 5);
    give(AXE1, 1);
    give(AXE3, 1);
    give(CAMPFIRE, 2);
    const auto look = [&] {
        forget_sent();
        autoplay.after_frame();
        engine::testing::step_seconds(static_cast<float>(app::AutoPlay::kBagSeconds), 0.05f);
    };
    const auto equips = [&] {
        std::vector<std::pair<int, int>> out;
        for (const battle_test::Sent& s : sent(id::ITEM_EQUIP))
            out.emplace_back(s.fields.at(0), s.fields.at(1));
        return out;
    };

    // Not hungry: the best axe it holds is asked for, and asked for again until worn.
    look();
    EXPECT_EQ(equips(), (std::vector<std::pair<int, int>>{{0, 3}}));
    ASSERT_TRUE(me->myEquip->OnUpdateItem(world::kWeaponSlot, 3));  // the server's answer
    look();
    EXPECT_TRUE(equips().empty());
    EXPECT_EQ(bag().FindItem(LEAF)->GetItemCount(), 5);

    // Hungry: it eats first.
    me->SetMan(me->GetMaxmana() / 2);
    look();
    EXPECT_EQ(bag().FindItem(LEAF)->GetItemCount(), 4);
    EXPECT_GT(me->GetMana(), me->GetMaxmana() / 2);

    // At night: one bonfire, placed once that night.
    me->SetMan(me->GetMaxmana());
    set_day(false);
    look();
    EXPECT_EQ(firsts(id::CREATEOBJ), std::vector<std::int32_t>{7});
    look();
    EXPECT_TRUE(firsts(id::CREATEOBJ).empty());
    set_day(true);
    look();
    set_day(false);
    look();
    EXPECT_EQ(firsts(id::CREATEOBJ), std::vector<std::int32_t>{7});
    EXPECT_EQ(bag().FindItem(CAMPFIRE), nullptr);
}

}  // namespace
