// A finger on the backpack: taps that eat, throw away, place bonfires and ask the server for
// equipment, press and release that swap two slots, and the worn marks the local player's
// equipment moves.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bag_scene.hpp"
#include "engine/log.hpp"
#include "world/charactor_equip.hpp"

namespace bag_test {
namespace {

// Maxima of a fresh sheet: hunger 30, warmth 90.
constexpr std::int32_t kHungerMax = 30;
constexpr std::int32_t kWarmthMax = 90;

// The (slot, number) pairs of the ITEM_EQUIP_REQ sent, and the kinds of CREATEOBJ_REQ.
std::vector<std::pair<int, int>> equip_requests(const std::vector<battle_test::Sent>& sent) {
    std::vector<std::pair<int, int>> out;
    for (const battle_test::Sent& s : sent)
        out.emplace_back(s.fields.at(0), s.fields.at(1));
    return out;
}

class TapTest : public BagTest {
  protected:
    void SetUp() override {
        BagTest::SetUp();
        me = spawn();
        ASSERT_NE(me, nullptr);
        ASSERT_NE(me->myEquip.get(), nullptr);
        ASSERT_EQ(me->GetMaxmana(), kHungerMax);
        ASSERT_EQ(me->GetMaxCol(), kWarmthMax);
        forget_sent();
    }
    player::MyPlayer* me = nullptr;
};

TEST_F(TapTest, ATapUsesTheItemByWhatItIs) {
    struct Case {
        const char* what;
        ItemType item;
        std::int64_t count;
        std::int32_t hunger, warmth;
        // After the tap:
        std::int64_t left;
        std::int32_t want_hunger, want_warmth;
        std::size_t sounds;
        int rebuilds;
        std::vector<std::int32_t> placed;
        const char* told;  // the used event, or nullptr
    };
    const Case cases[] = {
        {"fruit when hungry", LEAF, 3, 20, 50, 2, 28, 50, 1, 0, {}, "0 eaten 2"},
        {"fruit with a full stomach", LEAF, 3, 30, 50, 3, 30, 50, 0, 0, {}, nullptr},
        // The last one empties the slot, whose clearing plays the sound too.
        {"the last fruit", LEAF, 1, 20, 50, 0, 28, 50, 2, 0, {}, "0 eaten 0"},
        {"raw meat, both gauges clamped", RAWMEAT, 2, 20, 88, 1, 30, 90, 1, 1, {}, "18 eaten 1"},
        {"roast meat", COOKEDMEAT, 2, 5, 10, 1, 28, 18, 1, 1, {}, "19 eaten 1"},
        {"raw meat with a full stomach", RAWMEAT, 2, 30, 10, 2, 30, 10, 0, 0, {}, nullptr},
        {"goblin's pants when cold", GOBLIN, 2, 20, 50, 1, 20, 53, 1, 1, {}, "20 eaten 1"},
        {"orc's teeth", ORC, 2, 20, 50, 1, 20, 55, 1, 1, {}, "21 eaten 1"},
        {"ogre's teeth", OGRE, 2, 20, 50, 1, 20, 57, 1, 1, {}, "22 eaten 1"},
        {"teeth when warm", OGRE, 2, 20, 90, 2, 20, 90, 0, 0, {}, nullptr},
        {"wood is thrown away", BRANCH, 5, 20, 50, 4, 20, 50, 0, 1, {}, "1 thrown_away 4"},
        {"the last amethyst", AMETHYST, 1, 20, 50, 0, 20, 50, 1, 1, {}, "5 thrown_away 0"},
        {"a bonfire", CAMPFIRE, 1, 20, 50, 0, 20, 50, 1, 0, {7}, "6 placed 0"},
        {"a meat bonfire", CAMPFIRE2, 2, 20, 50, 1, 20, 50, 0, 0, {8}, "37 placed 1"},
        {"the bag does nothing", BACKPACK, 1, 20, 50, 1, 20, 50, 0, 0, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slot(0).Clear();
        fill({{c.item, c.count}});
        me->SetMan(c.hunger);
        me->SetCol(c.warmth);
        std::vector<std::string> told;
        const engine::Connection used =
            bag().events.used.connect([&](ItemType t, items::BagUse u, std::int64_t left) {
                const char* names[] = {"eaten", "thrown_away", "placed"};
                told.push_back(std::to_string(world::item_index(t)) + " " +
                               names[static_cast<int>(u)] + " " + std::to_string(left));
            });
        forget_sent();
        engine::journal().clear();
        craft_list_rebuilds = 0;

        tap(0);

        EXPECT_EQ(slot(0).GetItemCount(), c.left);
        EXPECT_EQ(slot(0).empty(), c.left == 0);
        EXPECT_EQ(me->GetMana(), c.want_hunger);
        EXPECT_EQ(me->GetCold(), c.want_warmth);
        EXPECT_EQ(sounds(), c.sounds);
        EXPECT_EQ(craft_list_rebuilds, c.rebuilds);
        EXPECT_EQ(firsts(id::CREATEOBJ), c.placed);
        EXPECT_TRUE(sent(id::ITEM_EQUIP).empty());
        EXPECT_EQ(told, c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
        EXPECT_EQ(bag().selectIndex, -1);
    }
}

TEST_F(TapTest, ATapOnEquipmentAsksTheServerAndChangesNothingHere) {
    struct Case {
        const char* what;
        std::pair<int, int> worn;  // what the server last reported
        ItemType tapped;
        std::pair<int, int> asked;
    };
    const Case cases[] = {
        {"the worn sword is taken off", {0, 7}, SWORD2, {0, 0}},
        {"an axe replaces the sword", {0, 7}, AXE1, {0, 1}},
        {"a sword replaces the axe", {0, 1}, SWORD5, {0, 10}},
        {"a coat is put on", {1, 0}, COAT3, {1, 3}},
        {"armour 2 replaces armour 5", {2, 5}, ARMOR2, {2, 2}},
        {"the worn helmet is taken off", {3, 5}, HELMET5, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slot(0).Clear();
        fill({{c.tapped, 1}});
        ASSERT_TRUE(me->myEquip->OnUpdateItem(c.worn.first, c.worn.second));
        const bool marked = slot(0).equipped();
        forget_sent();

        tap(0);

        const std::vector<std::pair<int, int>> asked{c.asked};
        EXPECT_EQ(equip_requests(sent(id::ITEM_EQUIP)), asked);
        EXPECT_EQ(me->myEquip->GetItemInfo(c.worn.first), c.worn.second);
        EXPECT_EQ(slot(0).equipped(), marked);
        EXPECT_EQ(slot(0).GetItemCount(), 1);
        ASSERT_TRUE(me->myEquip->OnUpdateItem(c.worn.first, 0));
    }
}

TEST_F(BagTest, NothingHappensWhileThereIsNoLocalPlayer) {
    // Before the own unit exists (the starting set comes first), and once it was destroyed.
    const auto taps_do_nothing = [this] {
        for (int i = 0; i < bag().open_slots(); ++i)
            slot(i).Clear();
        fill({{LEAF, 3}, {CAMPFIRE, 1}, {AXE1, 1}});
        forget_sent();
        engine::journal().clear();
        for (int i : {0, 1, 2})
            tap(i);
        slot(0).OnKeyDownClick();
        slot(2).OnClick();  // with slot 0 selected: no swap either
        EXPECT_EQ(backpack_test::held(bag()), (Held{{LEAF, 3}, {CAMPFIRE, 1}, {AXE1, 1}}));
        EXPECT_EQ(sounds(), 0u);
        EXPECT_TRUE(sent(id::CREATEOBJ).empty());
        EXPECT_TRUE(sent(id::ITEM_EQUIP).empty());
    };
    {
        SCOPED_TRACE("not there yet");
        taps_do_nothing();
    }
    ASSERT_NE(spawn(), nullptr);
    bm().DeleteUser(my_player_test::kMe, true);
    ASSERT_EQ(player::local_player(), nullptr);
    {
        SCOPED_TRACE("destroyed");
        taps_do_nothing();
    }
}

TEST_F(TapTest, PressOnOneSlotAndReleaseOverAnotherSwapsThem) {
    fill({{AXE1, 1}, {BRANCH, 4}, {LEAF, 2}});
    // The axe is worn: its mark travels with it.
    ASSERT_TRUE(me->myEquip->OnUpdateItem(world::kWeaponSlot, 1));
    ASSERT_TRUE(slot(0).equipped());

    // Wood to the empty slot 3: moved with its count and name; neither mark shows.
    press_and_release(1, 3);
    EXPECT_EQ(slots(),
              (Held{{AXE1, 1}, {kEmpty, 0}, {LEAF, 2}, {BRANCH, 4}, {kEmpty, 0}, {kEmpty, 0}}));
    EXPECT_EQ(slot(3).m_NameText->text(), "Wood");
    EXPECT_EQ(slot(3).m_ItemText->text(), "4");
    EXPECT_EQ(slot(3).m_ItemImage->sprite(), scenes::item_icon_name(1));
    EXPECT_TRUE(slot(3).m_ItemImage->object().active_self());
    EXPECT_FALSE(slot(1).m_ItemImage->object().active_self());
    EXPECT_FALSE(slot(1).equipped());
    EXPECT_FALSE(slot(3).equipped());

    // The worn axe and the fruit change places, and so does the mark.
    press_and_release(0, 2);
    EXPECT_EQ(slots(),
              (Held{{LEAF, 2}, {kEmpty, 0}, {AXE1, 1}, {BRANCH, 4}, {kEmpty, 0}, {kEmpty, 0}}));
    EXPECT_FALSE(slot(0).equipped());
    EXPECT_TRUE(slot(2).equipped());
    EXPECT_EQ(bag().selectIndex, -1);
    // Taking the axe off now hides the mark where the axe is.
    ASSERT_TRUE(me->myEquip->OnUpdateItem(world::kWeaponSlot, 0));
    EXPECT_FALSE(slot(2).equipped());

    // Lifted within 3 s it still swaps; later the selection has expired.
    press_and_release(3, 4, 2.9f);
    EXPECT_EQ(slot(4).m_item, BRANCH);
    const Held before = slots();
    press_and_release(4, 1, 3.1f);
    EXPECT_EQ(slots(), before);
    // A press on an empty slot selects nothing.
    press_and_release(1, 0);
    EXPECT_EQ(slots(), before);
    // Lifted over nothing: no swap, and the selection ends 3 s after the press.
    pointer().pointer_down(middle(0));
    pointer().pointer_up(engine::Vector2(5.0f, 900.0f));
    EXPECT_EQ(bag().selectIndex, 0);
    engine::testing::step_seconds(3.1f, 0.02f);
    EXPECT_EQ(bag().selectIndex, -1);
    EXPECT_EQ(slots(), before);
    // Indices outside the open slots swap nothing.
    bag().SetOnClickBegin(0);
    bag().SetOnClickEnd(6);
    bag().SetOnClickBegin(-4);
    bag().SetOnClickEnd(0);
    EXPECT_EQ(slots(), before);
}

TEST_F(TapTest, ATapOnAnotherSlotWhileOneIsSelectedSwapsThenUses) {
    fill({{LEAF, 3}, {BRANCH, 1}});
    me->SetMan(10);
    // Press, release and tap arrive in that order: the own press is no swap.
    pointer().pointer_down(middle(1));
    EXPECT_EQ(bag().selectIndex, 1);
    pointer().pointer_up(middle(1));
    EXPECT_TRUE(slot(1).empty());  // the one wood was thrown away
    EXPECT_EQ(bag().selectIndex, -1);

    // The fruit selected, then slot 4 tapped: the fruit moves there and one is eaten.
    slot(0).OnKeyDownClick();
    slot(4).OnClick();
    EXPECT_EQ(slots(),
              (Held{{kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {LEAF, 2}, {kEmpty, 0}}));
    EXPECT_EQ(me->GetMana(), 18);
}

TEST_F(TapTest, TheLocalPlayersEquipmentMovesTheMarksOfWhatItWears) {
    fill({{AXE1, 1}, {COAT2, 1}, {kEmpty, 0}, {AXE2, 1}});
    std::vector<std::pair<ItemType, bool>> worn;
    const engine::Connection listen =
        bag().events.worn.connect([&](ItemType t, bool on) { worn.emplace_back(t, on); });
    items::itemSlot& axe1 = slot(0);
    items::itemSlot& coat = slot(1);
    items::itemSlot& axe2 = slot(3);
    world::CharactorEquip& equip = *me->myEquip;

    ASSERT_TRUE(equip.OnUpdateItem(world::kWeaponSlot, 1));
    EXPECT_TRUE(axe1.equipped());
    ASSERT_TRUE(equip.OnUpdateItem(world::kWeaponSlot, 2));  // axe 2 over axe 1
    EXPECT_FALSE(axe1.equipped());
    EXPECT_TRUE(axe2.equipped());
    ASSERT_TRUE(equip.OnUpdateItem(world::kCoatSlot, 2));
    ASSERT_TRUE(equip.OnUpdateItem(world::kCoatSlot, 0));  // the coat off: no new mark
    EXPECT_FALSE(coat.equipped());
    // Something the bag does not hold, a skin, and another player's equipment: no mark.
    ASSERT_TRUE(equip.OnUpdateItem(world::kHelmetSlot, 4));
    ASSERT_TRUE(equip.OnUpdateItem(world::kSkinSlot, 3));
    world::NetworkObj* rival = nullptr;
    bm().AddPlayer(40, 100, 100, -1, {my_player_test::kX + 4, 0, my_player_test::kZ}, 3);
    rival = bm().FindUser(40);
    ASSERT_NE(rival, nullptr);
    world::CharactorEquip* theirs = rival->get_component<world::CharactorEquip>();
    ASSERT_NE(theirs, nullptr);
    EXPECT_FALSE(theirs->IsMine);
    ASSERT_TRUE(theirs->OnUpdateItem(world::kWeaponSlot, 1));
    ASSERT_TRUE(theirs->OnUpdateItem(world::kCoatSlot, 2));
    EXPECT_EQ(worn, (std::vector<std::pair<ItemType, bool>>{
                        {AXE1, true}, {AXE1, false}, {AXE2, true}, {COAT2, true}, {COAT2, false}}));
    EXPECT_FALSE(axe1.equipped());
    EXPECT_TRUE(axe2.equipped());
    EXPECT_FALSE(coat.equipped());
}

}  // namespace
}  // namespace bag_test
