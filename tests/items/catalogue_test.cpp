// The item catalogue: the numbering every part of the game shares, the one mapping between
// wearable items and equipment numbers, and the names.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/app.hpp"
#include "engine/testing.hpp"
#include "items/inven_manager.hpp"
#include "items/item_catalogue.hpp"
#include "world/item_numbers.hpp"

namespace {

using world::EquipmentNumber;
using world::ItemType;
using enum world::ItemType;

// The table checks both directions: each type gives its expected number, and each number leads
// back to its type. Axes and swords share category 0, with swords numbered after the five axes, so
// SWORD1 is {0, 6} and SWORD5 is {0, 10}.
TEST(ItemNumbers, EveryWearableItemAndItsEquipmentNumberMapBothWays) {
    struct Case {
        ItemType type;
        // Empty for a type that is not equipment; the reverse lookup is skipped for such a row.
        std::optional<EquipmentNumber> number;
    };
    const Case cases[] = {
        {AXE1, EquipmentNumber{0, 1}},
        {AXE5, EquipmentNumber{0, 5}},
        {SWORD1, EquipmentNumber{0, 6}},
        {SWORD5, EquipmentNumber{0, 10}},
        {COAT1, EquipmentNumber{1, 1}},
        {COAT4, EquipmentNumber{1, 4}},
        {ARMOR1, EquipmentNumber{2, 1}},
        {ARMOR5, EquipmentNumber{2, 5}},
        {HELMET1, EquipmentNumber{3, 1}},
        {HELMET5, EquipmentNumber{3, 5}},
        // The neighbours of each range are no equipment.
        {BACKPACK, std::nullopt},
        {RAWMEAT, std::nullopt},
        {OGRE, std::nullopt},
        {CAMPFIRE2, std::nullopt},
        {LEAF, std::nullopt},
        {NULL_ITEM, std::nullopt},
        {static_cast<ItemType>(-1), std::nullopt},
        {static_cast<ItemType>(99), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(world::item_index(c.type));
        EXPECT_EQ(world::equipment_number(c.type), c.number);
        if (c.number) {
            EXPECT_EQ(world::equipment_item_type(c.number->category, c.number->number), c.type);
        }
    }
    // Every type in the ranges maps back to itself.
    for (std::int32_t t = 0; t < world::kItemTypes; ++t) {
        // The table names mostly the ends of each range, so this sweep reaches the types between
        // them, such as AXE3. Types without a number are passed over here.
        const auto n = world::equipment_number(static_cast<ItemType>(t));
        if (n) {
            EXPECT_EQ(world::equipment_item_type(n->category, n->number), static_cast<ItemType>(t));
        }
    }
}

TEST(ItemNumbers, NumbersOutsideTheCatalogueRangesAreNoBackpackItems) {
    // Armour 6 would land on HELMET1, weapon 11 on RAWMEAT, coat 5 on ARMOR1.
    const struct {
        // Category 0 runs from 1 to 10, category 1 from 1 to 4, and categories 2 and 3 from 1 to
        // 5. The pairs step just past those ends, or use a category that does not exist.
        int category, number;
    } outside[] = {{0, 0}, {0, 11},  {1, 0}, {1, 5},  {2, 6}, {2, 14},
                   {3, 6}, {3, 255}, {4, 1}, {-1, 1}, {5, 1}, {0, -1}};
    for (const auto& o : outside) {
        SCOPED_TRACE(testing::Message() << o.category << ":" << o.number);
        EXPECT_EQ(world::equipment_item_type(o.category, o.number), std::nullopt);
    }
}

TEST(ItemCatalogue, NamesAndGuideTextsInTheDeviceLanguage) {
    engine::testing::reset_engine();
    engine::app().set_system_language(engine::SystemLanguage::english);
    const struct {
        ItemType type;
        const char* name;
        // The number of the guide text's message, empty for an item without one.
        std::optional<int> description;
    } cases[] = {
        {LEAF, "Fruit", std::nullopt},
        {STON, "Stone", std::nullopt},
        {CAMPFIRE, "Bonfire", 311},
        {BACKPACK, "Bag", 333},
        {AXE1, "Wooden Axe", 315},
        {AXE5, " ", std::nullopt},
        {SWORD5, "Amethyst Sword", 331},
        {RAWMEAT, "Raw Meat", std::nullopt},
        {COOKEDMEAT, "Roast Meat", std::nullopt},
        {GOBLIN, "Goblin's Pants", std::nullopt},
        {OGRE, "Ogre's Teeth", std::nullopt},
        {COAT1, "Pants Lv.1", 335},
        {ARMOR5, "Armor Lv.5", 351},
        {HELMET3, "Helmet Lv.3", 357},
        {CAMPFIRE2, "MeatBonfire", 313},
        {NULL_ITEM, " ", std::nullopt},
        {static_cast<ItemType>(-3), " ", std::nullopt},
        {static_cast<ItemType>(40), " ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(world::item_index(c.type));
        // A single space is the answer for AXE5 and for values outside the enum's range, so
        // GetName has to accept any cast integer.
        EXPECT_EQ(items::InvenManager::GetName(c.type), c.name);
        EXPECT_EQ(items::description_message(c.type), c.description);
    }
    // Every real item but AXE5 has a name of its own.
    for (std::int32_t t = 0; t < world::kItemTypes; ++t) {
        const auto type = static_cast<ItemType>(t);
        EXPECT_EQ(items::name_message(type).has_value(), type != AXE5) << t;
    }
    // The language changes without an engine reset, so a name remembered from the English lookups
    // would fail the next check. The check against a space rules out the fallback for nameless
    // items.
    engine::app().set_system_language(engine::SystemLanguage::korean);
    EXPECT_NE(items::InvenManager::GetName(AXE1), "Wooden Axe");
    EXPECT_NE(items::InvenManager::GetName(AXE1), " ");
}

}  // namespace
