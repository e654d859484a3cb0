#pragma once
// The numbering every part of the game shares for items: the item types of the backpack's
// catalogue (what gathering, kill rewards, crafting and quests hand out), and the equipment
// numbering of the characters (a slot and an item number within it), with the one mapping
// between a wearable item type and its (category, number).
//
// It stands on the world floor because the world itself hands out items (gathering) and
// shows what characters wear; the catalogue's names and the backpack live above it.

#include <array>
#include <cstdint>
#include <optional>

namespace world {

// The item types, in catalogue order. NULL_ITEM marks an empty backpack slot and is never
// an item.
enum class ItemType : std::int32_t {
    LEAF = 0,
    BRANCH = 1,
    STON = 2,
    GOLD = 3,
    DIAMOND = 4,
    AMETHYST = 5,
    CAMPFIRE = 6,
    BACKPACK = 7,
    AXE1 = 8,
    AXE2 = 9,
    AXE3 = 10,
    AXE4 = 11,
    AXE5 = 12,
    SWORD1 = 13,
    SWORD2 = 14,
    SWORD3 = 15,
    SWORD4 = 16,
    SWORD5 = 17,
    RAWMEAT = 18,
    COOKEDMEAT = 19,
    GOBLIN = 20,
    ORC = 21,
    OGRE = 22,
    COAT1 = 23,
    COAT2 = 24,
    COAT3 = 25,
    COAT4 = 26,
    ARMOR1 = 27,
    ARMOR2 = 28,
    ARMOR3 = 29,
    ARMOR4 = 30,
    ARMOR5 = 31,
    HELMET1 = 32,
    HELMET2 = 33,
    HELMET3 = 34,
    HELMET4 = 35,
    HELMET5 = 36,
    CAMPFIRE2 = 37,
    NULL_ITEM = 38,
};

// The number of real item types (0 to 37).
inline constexpr std::int32_t kItemTypes = 38;

constexpr std::int32_t item_index(ItemType type) {
    return static_cast<std::int32_t>(type);
}
// A real item type (0 to 37): not NULL_ITEM and not a value from outside the catalogue.
constexpr bool is_item(ItemType type) {
    return item_index(type) >= 0 && item_index(type) < kItemTypes;
}

// Equipment slots of a character: 0 weapon (1 to 5 axes, 6 to 10 swords), 1 coat, 2 armour,
// 3 helmet, 4 skin. Item number 0 in any slot means nothing worn.
inline constexpr int kWeaponSlot = 0;
inline constexpr int kCoatSlot = 1;
inline constexpr int kArmorSlot = 2;
inline constexpr int kHelmetSlot = 3;
inline constexpr int kSkinSlot = 4;
inline constexpr int kEquipSlots = 5;
// Weapons from this number on are swords.
inline constexpr int kFirstSword = 6;

// A wearable item as a character's equipment numbers it.
struct EquipmentNumber {
    int category = 0;  // 0 weapon, 1 coat, 2 armour, 3 helmet
    int number = 0;    // 1 and up

    friend constexpr bool operator==(const EquipmentNumber&, const EquipmentNumber&) = default;
};

namespace detail {
// Per category 0 to 3: the offset from item number to item type and the catalogue's range
// of numbers.
struct EquipmentCategory {
    int offset;
    int first;
    int last;
};
inline constexpr std::array<EquipmentCategory, 4> kEquipmentCategories{{
    {7, 1, 10},  // weapons: AXE1 8 ... SWORD5 17
    {22, 1, 4},  // coats: COAT1 23 ... COAT4 26
    {26, 1, 5},  // armour: ARMOR1 27 ... ARMOR5 31
    {31, 1, 5},  // helmets: HELMET1 32 ... HELMET5 36
}};
}  // namespace detail

// The backpack item type of an item number in a category, when the catalogue has one: a
// number outside the category's range (or the skin slot, or 0) is no backpack item.
constexpr std::optional<ItemType> equipment_item_type(int category, int number) {
    if (category < 0 || category >= static_cast<int>(detail::kEquipmentCategories.size()))
        return std::nullopt;
    const detail::EquipmentCategory& c =
        detail::kEquipmentCategories[static_cast<std::size_t>(category)];
    if (number < c.first || number > c.last)
        return std::nullopt;
    return static_cast<ItemType>(number + c.offset);
}

// The (category, number) of a wearable item type; nothing for every other type.
constexpr std::optional<EquipmentNumber> equipment_number(ItemType type) {
    for (int category = 0; category < static_cast<int>(detail::kEquipmentCategories.size());
         ++category) {
        const detail::EquipmentCategory& c =
            detail::kEquipmentCategories[static_cast<std::size_t>(category)];
        const int number = item_index(type) - c.offset;
        if (number >= c.first && number <= c.last)
            return EquipmentNumber{category, number};
    }
    return std::nullopt;
}

}  // namespace world
