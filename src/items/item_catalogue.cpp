#include "items/item_catalogue.hpp"

#include <array>

#include "record/language_mgr.hpp"

namespace items {

namespace {

constexpr int kNone = -1;
constexpr const char* kNoName = " ";

struct Entry {
    int name;
    int description;
};

// Indexed by item type, 0 to 37.
constexpr std::array<Entry, world::kItemTypes> kCatalogue{{
    {386, kNone},    // LEAF "Fruit"
    {387, kNone},    // BRANCH "Wood"
    {388, kNone},    // STON "Stone"
    {392, kNone},    // GOLD
    {393, kNone},    // DIAMOND
    {394, kNone},    // AMETHYST
    {310, 311},      // CAMPFIRE "Bonfire"
    {332, 333},      // BACKPACK "Bag"
    {314, 315},      // AXE1 "Wooden Axe"
    {316, 317},      // AXE2 "Iron Axe"
    {318, 319},      // AXE3 "Golden Axe"
    {320, 321},      // AXE4 "Diamond Axe"
    {kNone, kNone},  // AXE5: no name
    {322, 323},      // SWORD1 "Wooden Sword"
    {324, 325},      // SWORD2 "Iron Sword"
    {326, 327},      // SWORD3 "Golden Sword"
    {328, 329},      // SWORD4 "Diamond Sword"
    {330, 331},      // SWORD5 "Amethyst Sword"
    {385, kNone},    // RAWMEAT "Raw Meat"
    {384, kNone},    // COOKEDMEAT "Roast Meat"
    {391, kNone},    // GOBLIN "Goblin's Pants"
    {390, kNone},    // ORC "Orc's Teeth"
    {389, kNone},    // OGRE "Ogre's Teeth"
    {334, 335},      // COAT1 "Pants Lv.1"
    {336, 337},      // COAT2
    {338, 339},      // COAT3
    {340, 341},      // COAT4
    {342, 343},      // ARMOR1 "Armor Lv.1"
    {344, 345},      // ARMOR2
    {346, 347},      // ARMOR3
    {348, 349},      // ARMOR4
    {350, 351},      // ARMOR5
    {352, 353},      // HELMET1 "Helmet Lv.1"
    {354, 355},      // HELMET2
    {356, 357},      // HELMET3
    {358, 359},      // HELMET4
    {360, 361},      // HELMET5
    {312, 313},      // CAMPFIRE2 "MeatBonfire"
}};

std::optional<int> message(ItemType type, int Entry::*which) {
    if (!world::is_item(type))
        return std::nullopt;
    const int m = kCatalogue[static_cast<std::size_t>(world::item_index(type))].*which;
    if (m == kNone)
        return std::nullopt;
    return m;
}

}  // namespace

std::optional<int> name_message(ItemType type) {
    return message(type, &Entry::name);
}

std::optional<int> description_message(ItemType type) {
    return message(type, &Entry::description);
}

std::string item_name(ItemType type) {
    const std::optional<int> m = name_message(type);
    return m ? record::LanguageMgr::GetMsg(*m) : std::string(kNoName);
}

}  // namespace items
