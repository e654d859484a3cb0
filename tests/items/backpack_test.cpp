// The backpack on the game's battle scene: stacking into the slot of a type, the first empty
// slot for a new type, the full bag and the full stack, the starting sets and the bags.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bag_scene.hpp"
#include "engine/log.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "world/items.hpp"
#include "world/tip_list_manager.hpp"

namespace bag_test {
namespace {

// What the backpack's events told, as text.
struct Told {
    std::vector<std::string> lines;
    std::vector<engine::Connection> connections;

    // The handlers capture this and write into lines, so a Told has to stay where it was built for
    // as long as they are connected.
    explicit Told(items::InvenManager& bag) {
        connections.push_back(
            bag.events.arrived.connect([this](ItemType t, std::int64_t added, std::int64_t held) {
                add("arrived", t, added, held);
            }));
        connections.push_back(bag.events.refused.connect(
            [this](ItemType t, std::int64_t count) { add("refused", t, count); }));
        connections.push_back(bag.events.stack_full.connect(
            [this](ItemType t, std::int64_t left) { add("stack full", t, left); }));
    }
    // A negative b stands for "no second count" and is left out: 3 wood making a stack of 7 gives
    // "arrived 1 3 7", one wood kept out gives "stack full 1 1".
    void add(const char* what, ItemType t, std::int64_t a, std::int64_t b = -1) {
        std::string line = std::string(what) + " " + std::to_string(world::item_index(t)) + " " +
                           std::to_string(a);
        if (b >= 0)
            line += " " + std::to_string(b);
        lines.push_back(line);
    }
};

// Builds the expected line in the format of Told::add. The two are compared as strings, so a
// change to one has to be made in the other.
std::string told(const char* what, ItemType t, std::int64_t a, std::int64_t b = -1) {
    std::string line =
        std::string(what) + " " + std::to_string(world::item_index(t)) + " " + std::to_string(a);
    if (b >= 0)
        line += " " + std::to_string(b);
    return line;
}

constexpr std::int64_t kFull = items::itemSlot::kMaxCount;

TEST_F(BagTest, ItemsStackInTheSlotOfTheirTypeOrTakeTheFirstEmptySlot) {
    struct Case {
        const char* what;
        // May list fewer than six slots; those not listed stay empty.
        Held before;
        ItemType type;
        std::int64_t count;
        // False as soon as some of the count is kept out, even if the rest went in.
        bool result;
        // Lists all six open slots, since slots() reports the empty ones too.
        Held after;
        // In the order the events fire: what arrived comes before what did not fit.
        std::vector<std::string> told;
        bool bag_full_message;
    };
    const Held five_and_a_gap = {{LEAF, 1}, {STON, 1}, {kEmpty, 0}, {GOLD, 1}, {ORC, 1}, {OGRE, 1}};
    const Held full = {{LEAF, 1}, {STON, 1}, {GOLD, 1}, {DIAMOND, 1}, {ORC, 1}, {OGRE, 1}};
    // A worked case: 9990 wood plus 25 has room for 9, so the slot ends at 9999, 16 are reported
    // as left over and GetItem returns false. The largest 64-bit count checks that the room is
    // worked out without adding the count to what is held, which would overflow.
    const Case cases[] = {
        {"wood joins its stack in slot 4 though 0 to 3 are empty",
         {{kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {BRANCH, 4}, {kEmpty, 0}},
         BRANCH,
         3,
         true,
         {{kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {BRANCH, 7}, {kEmpty, 0}},
         {told("arrived", BRANCH, 3, 7)},
         false},
        {"a new type takes the gap in slot 2",
         five_and_a_gap,
         RAWMEAT,
         2,
         true,
         {{LEAF, 1}, {STON, 1}, {RAWMEAT, 2}, {GOLD, 1}, {ORC, 1}, {OGRE, 1}},
         {told("arrived", RAWMEAT, 2, 2)},
         false},
        {"a full bag refuses a new type and changes nothing",
         full,
         RAWMEAT,
         1,
         false,
         full,
         {told("refused", RAWMEAT, 1)},
         true},
        {"a full bag still stacks a type it holds",
         full,
         ORC,
         4,
         true,
         {{LEAF, 1}, {STON, 1}, {GOLD, 1}, {DIAMOND, 1}, {ORC, 5}, {OGRE, 1}},
         {told("arrived", ORC, 4, 5)},
         false},
        {"9999 and one more stays 9999",
         {{BRANCH, kFull}},
         BRANCH,
         1,
         false,
         {{BRANCH, kFull}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}},
         {told("stack full", BRANCH, 1)},
         false},
        {"a stack fills up to 9999 and keeps the rest out",
         {{BRANCH, 9990}},
         BRANCH,
         25,
         false,
         {{BRANCH, kFull}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}},
         {told("arrived", BRANCH, 9, kFull), told("stack full", BRANCH, 16)},
         false},
        {"a new slot holds 9999 at most",
         {},
         AMETHYST,
         std::numeric_limits<std::int64_t>::max(),
         false,
         {{AMETHYST, kFull}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}, {kEmpty, 0}},
         {told("arrived", AMETHYST, kFull, kFull),
          told("stack full", AMETHYST, std::numeric_limits<std::int64_t>::max() - kFull)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // fill() skips kEmpty entries instead of clearing them, so without this the items of the
        // previous case would stay in the gaps.
        for (int i = 0; i < bag().open_slots(); ++i)
            slot(i).Clear();
        fill(c.before);
        // Read back from the bag because c.before can be shorter than six entries and would then
        // differ from slots() even when nothing changed.
        Held before = slots();
        engine::journal().clear();
        craft_list_rebuilds = 0;
        // Created after fill() and after the counter is reset, so that what is recorded comes from
        // the GetItem call alone; a new one for each case starts with no lines.
        Told events(bag());
        EXPECT_EQ(bag().GetItem(c.type, c.count), c.result);
        EXPECT_EQ(slots(), c.after);
        EXPECT_EQ(events.lines, c.told);
        EXPECT_EQ(hud_lines(), c.bag_full_message ? std::vector<std::string>{"Bag is full."}
                                                  : std::vector<std::string>{});
        // The craft list follows every change, and only a change.
        EXPECT_EQ(craft_list_rebuilds, slots() != before ? 1 : 0);
        // The count text shows what the slot holds.
        for (int i = 0; i < bag().open_slots(); ++i) {
            // An emptied slot can keep its old number in the text, so only filled slots are
            // compared.
            if (!slot(i).empty()) {
                EXPECT_EQ(slot(i).m_ItemText->text(), std::to_string(slot(i).GetItemCount()));
            }
        }
    }
}

// Bad input is turned down silently: GetItem returns false, but unlike with a full bag there is no
// refused event and no message.
TEST_F(BagTest, WhatIsNoItemOrNoCountChangesNothing) {
    fill({{LEAF, 3}});
    Told events(bag());
    // Bad counts are tried on fruit, which the bag holds, and on wood, which it does not, so both
    // stacking and taking a new slot are covered.
    const struct {
        ItemType type;
        std::int64_t count;
    } refused[] = {
        {NULL_ITEM, 1},
        {static_cast<ItemType>(-1), 1},
        {static_cast<ItemType>(39), 1},
        {static_cast<ItemType>(std::numeric_limits<std::int32_t>::min()), 1},
        {LEAF, 0},
        {LEAF, -5},
        {BRANCH, 0},
        {BRANCH, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::Message() << world::item_index(r.type) << " x " << r.count);
        EXPECT_FALSE(bag().GetItem(r.type, r.count));
    }
    EXPECT_EQ(backpack_test::held(bag()), (Held{{LEAF, 3}}));
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(craft_list_rebuilds, 0);
    EXPECT_TRUE(hud_lines().empty());
}

TEST_F(BagTest, GatheringReachesTheBackpackThroughTheWorldsPoint) {
    // The receiver passes its arguments on to the backpack and returns whether they were taken, so
    // the caller needs no InvenManager.
    ASSERT_TRUE(world::backpack_receiver().connected());
    EXPECT_TRUE(world::backpack_receiver()(BRANCH, 2));
    EXPECT_EQ(backpack_test::held(bag()), (Held{{BRANCH, 2}}));
    // Gone with the scene: the world's point reads unconnected.
    engine::destroy(bag().object());
    // bag() dereferences InvenManager::current, so it must not be called after the destruction. An
    // unconnected receiver can still be called and answers false.
    EXPECT_FALSE(world::backpack_receiver().connected());
    EXPECT_FALSE(world::backpack_receiver()(BRANCH, 2));
    EXPECT_FALSE(world::backpack_equip_mark().connected());
}

TEST_F(BagTest, CountChangesEmptyAStackAtZeroAndKeepItAtMost9999) {
    fill({{RAWMEAT, 5}});
    items::itemSlot& meat = slot(0);
    meat.changeCount(-2);
    EXPECT_EQ(meat.GetItemCount(), 3);
    // 3 plus the largest 64-bit number would overflow if simply added, so the limit has to be
    // applied without forming that sum.
    meat.changeCount(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(meat.GetItemCount(), kFull);
    EXPECT_EQ(meat.m_ItemText->text(), "9999");
    // Going far below zero counts as reaching zero: the slot becomes empty and never holds a
    // negative count.
    meat.changeCount(std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(meat.empty());
    EXPECT_EQ(meat.GetItemCount(), 0);
    // Empty: no icon, no mark; the count text stays under the hidden icon.
    EXPECT_FALSE(meat.m_ItemImage->object().active_self());
    EXPECT_EQ(meat.m_ItemImage->sprite(), "");
    EXPECT_FALSE(meat.equipped());
}

// ItemSetting reads the stored choice, hands out the matching set and stores 0 with one save.
// Choices outside 1 to 4 give nothing but are reset and saved just the same.
TEST_F(BagTest, TheStartingSetIsGivenOnceAndTheChoiceIsSpent) {
    struct Case {
        std::int32_t stored;
        Held given;
        // Only set 3, the one with a bonfire, moves the tips to 3; the other sets move them to 2.
        int tip;  // -1: the tips stay where they were
    };
    const Case cases[] = {
        {1, {{LEAF, 10}, {AXE1, 1}}, 2},
        {2, {{LEAF, 15}, {AXE1, 1}, {SWORD1, 1}}, 2},
        {3, {{LEAF, 15}, {BRANCH, 5}, {AXE1, 1}, {CAMPFIRE, 1}}, 3},
        {4, {{LEAF, 20}, {AXE1, 1}, {SWORD2, 1}}, 2},
        {0, {}, -1},
        {5, {}, -1},
        {-1, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        for (int i = 0; i < bag().open_slots(); ++i)
            slot(i).Clear();
        // Back to 0 so that a tip set by the previous case cannot pass for this one's.
        world::TipListManager::current->Tipcount = 0;
        store(record::StoredKey::GameItem, c.stored);
        // Cleared after store(), so the single save expected below is the one ItemSetting makes.
        engine::journal().clear();
        bag().ItemSetting();
        EXPECT_EQ(backpack_test::held(bag()), c.given);
        EXPECT_EQ(world::TipListManager::current->Tipcount, c.tip < 0 ? 0 : c.tip);
        EXPECT_EQ(stored(record::StoredKey::GameItem, -1), 0);
        EXPECT_EQ(engine::journal().count(engine::JournalKind::store_saved), 1u);
        // Given once: the next start of a battle finds no choice.
        bag().ItemSetting();
        // Were the choice still stored, set 1 would now show 20 fruit instead of 10.
        EXPECT_EQ(backpack_test::held(bag()), c.given);
    }
}

TEST_F(BagTest, EachBagOpensTwoSlotsUntilAllSixteenAreOpen) {
    const engine::Transform& panel = bag().transform();
    // Asserted first because the loops below index the children up to 15.
    ASSERT_EQ(panel.child_count(), 16u);
    EXPECT_EQ(bag().open_slots(), 6);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(panel.child(i)->object().active_self(), i < 6) << i;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        bag().BackpackActive();
        EXPECT_EQ(bag().BackPackLv, level);
        EXPECT_EQ(bag().open_slots(), 6 + 2 * level);
        // The pair this level opens: 6 and 7 at level 1, 14 and 15 at level 5.
        for (int i : {4 + 2 * level, 5 + 2 * level}) {
            EXPECT_TRUE(panel.child(static_cast<std::size_t>(i))->object().active_self());
            // The index has to match the position in the panel, as swaps address slots by it.
            EXPECT_EQ(slot(i).SlotIndex, i);
            EXPECT_TRUE(slot(i).empty());
        }
    }
    // A new type now takes slot 6 once 0 to 5 are full.
    fill({{LEAF, 1}, {BRANCH, 1}, {STON, 1}, {GOLD, 1}, {DIAMOND, 1}, {AMETHYST, 1}});
    EXPECT_TRUE(bag().GetItem(OGRE, 1));
    EXPECT_EQ(slot(6).m_item, OGRE);
    // Beyond the last pair nothing opens.
    bag().BackpackActive();
    // The level stops too, so it keeps matching the number of open slots, 6 + 2 * 5 = 16.
    EXPECT_EQ(bag().BackPackLv, 5);
    EXPECT_EQ(bag().open_slots(), 16);
}

TEST_F(BagTest, APanelWakesWithItsFirstSixSlotsOpenWhateverItsSceneSays) {
    // A second panel: it keeps the first as the scene's backpack, and starts at bag level 0.
    engine::Object* other = engine::create_object("OtherBag");
    for (int i = 0; i < 3; ++i)
        engine::create_object("Slot", &other->transform())->add_component<items::itemSlot>();
    items::InvenManager* second = nullptr;
    {
        // Holds back the waking until the end of the block, so that level 4 is already set when
        // the panel wakes, as if it came from a scene. Waking then has to put it back to 0.
        engine::DeferredWake wait;
        second = other->add_component<items::InvenManager>();
        second->BackPackLv = 4;
    }
    // The first panel to wake stays current; the second only logs an error and still works as a
    // panel of its own.
    EXPECT_EQ(items::InvenManager::current.get(), &bag());
    EXPECT_TRUE(
        engine::journal().contains(engine::JournalKind::log_error, "Not Single InvenManager"));
    // A short panel says so once, opens what it has and never opens more.
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::log_warning,
                                           "InvenManager: the panel holds 3 of 16 slots"));
    EXPECT_EQ(second->BackPackLv, 0);
    EXPECT_EQ(second->open_slots(), 3);
    // The next pair would be slots 6 and 7, which a panel of three does not have, so neither the
    // slots nor the level may change.
    second->BackpackActive();
    EXPECT_EQ(second->open_slots(), 3);
    EXPECT_EQ(second->BackPackLv, 0);
    // The scene's backpack still takes what the world gives.
    EXPECT_TRUE(world::backpack_receiver()(LEAF, 1));
    EXPECT_EQ(backpack_test::held(bag()), (Held{{LEAF, 1}}));
    // The second panel must not have taken over the world's receiver when it woke, or the fruit
    // would be here.
    EXPECT_TRUE(backpack_test::held(*second).empty());
}

}  // namespace
}  // namespace bag_test
