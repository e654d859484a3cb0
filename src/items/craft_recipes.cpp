/*
 * Holds the fixed recipe table and answers from it what a backpack can make; nothing here changes
 * the bag. craftable walks the rows in order and asks can_craft about each, which compares
 * held_count with material_cost, then looks for the previous tier, then checks the row's extra
 * condition. The equipment numbering sorts products into families, which decide when a first tier
 * is offered and which upgrade is listed.
 */
#include "items/craft_recipes.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "items/inven_manager.hpp"

namespace items {

namespace {

using enum world::ItemType;
using world::ItemType;
using Cond = CraftCondition;

// Serves both reset_category and tip. The craft step acts on either when it is 0 or more, so 0 is
// a real value and cannot mean none.
constexpr int kNone = -1;
constexpr int kWeapon = world::kWeaponSlot;
constexpr int kCoat = world::kCoatSlot;
constexpr int kArmor = world::kArmorSlot;
constexpr int kHelmet = world::kHelmetSlot;

constexpr CraftMaterial wood(std::int32_t n) {
    return {BRANCH, n};
}
constexpr CraftMaterial stone(std::int32_t n) {
    return {STON, n};
}
constexpr CraftMaterial gold(std::int32_t n) {
    return {GOLD, n};
}
constexpr CraftMaterial diamond(std::int32_t n) {
    return {DIAMOND, n};
}
constexpr CraftMaterial amethyst(std::int32_t n) {
    return {AMETHYST, n};
}
constexpr CraftMaterial pants(std::int32_t n) {
    // The material behind this name is the GOBLIN item type.
    return {GOBLIN, n};
}
constexpr CraftMaterial orc(std::int32_t n) {
    return {ORC, n};
}
constexpr CraftMaterial ogre(std::int32_t n) {
    return {OGRE, n};
}

// Packs one table row. The materials keep their order, which the guide shows, and there may be at
// most Recipe::kMaxMaterials of them; HELMET3 to HELMET5 fill all five places.
constexpr Recipe row(ItemType product, std::initializer_list<CraftMaterial> materials,
                     ItemType previous = NULL_ITEM, Cond condition = Cond::none,
                     int reset_category = kNone, int tip = kNone) {
    Recipe r;
    r.product = product;
    for (const CraftMaterial& m : materials)
        r.materials[r.material_count++] = m;
    r.previous = previous;
    r.condition = condition;
    r.reset_category = reset_category;
    r.tip = tip;
    r.guided = product != COOKEDMEAT;
    return r;
}

// The materials of a higher tier, in the guide's order (which differs between families).
const std::initializer_list<CraftMaterial> kAxeTier2 = {stone(10), wood(20)};
const std::initializer_list<CraftMaterial> kAxeTier3 = {stone(20), gold(20), wood(50)};
// The same amounts as the axe lists in another order; swords and armour share these.
const std::initializer_list<CraftMaterial> kTier2 = {wood(20), stone(10)};
const std::initializer_list<CraftMaterial> kTier3 = {wood(50), stone(20), gold(20)};
// From this tier on, axes use the same lists as swords and armour.
const std::initializer_list<CraftMaterial> kTier4 = {stone(60), gold(40), diamond(20)};
const std::initializer_list<CraftMaterial> kTier5 = {gold(60), diamond(40), amethyst(30)};

// The size must equal the number of rows: a spare entry would be a default Recipe with no
// materials, previous tier or condition, which can_craft accepts, so NULL_ITEM would be offered.
// Tiers of a family stand in rising order, because craftable lists the first upgrade that passes.
const std::array<Recipe, 27> kRecipes{{
    row(COOKEDMEAT, {{RAWMEAT, 1}}, NULL_ITEM, Cond::at_campfire),
    row(CAMPFIRE, {stone(5), wood(15)}, NULL_ITEM, Cond::none, kNone, 3),
    row(CAMPFIRE2, {stone(5), wood(15), {RAWMEAT, 4}}),
    row(AXE1, {wood(10)}, NULL_ITEM, Cond::first_of_family, kNone, 2),
    row(AXE2, kAxeTier2, AXE1, Cond::none, kWeapon),
    row(AXE3, kAxeTier3, AXE2, Cond::none, kWeapon),
    row(AXE4, kTier4, AXE3, Cond::none, kWeapon),
    row(SWORD1, {wood(15)}, NULL_ITEM, Cond::first_of_family),
    row(SWORD2, kTier2, SWORD1, Cond::none, kWeapon),
    row(SWORD3, kTier3, SWORD2, Cond::none, kWeapon),
    row(SWORD4, kTier4, SWORD3, Cond::none, kWeapon),
    row(SWORD5, kTier5, SWORD4, Cond::none, kWeapon),
    // The first bag's cost; each bag made adds as much again.
    row(BACKPACK, {wood(10), stone(10)}, NULL_ITEM, Cond::bag_level, kNone, 4),
    row(COAT1, {pants(3)}, NULL_ITEM, Cond::first_of_family),
    row(COAT2, {pants(4), orc(5)}, COAT1, Cond::none, kCoat),
    row(COAT3, {pants(5), orc(7), ogre(5)}, COAT2, Cond::none, kCoat),
    row(COAT4, {pants(15), orc(13), ogre(10)}, COAT3, Cond::none, kCoat),
    row(ARMOR1, {wood(15)}, NULL_ITEM, Cond::first_of_family),
    row(ARMOR2, kTier2, ARMOR1, Cond::none, kArmor),
    row(ARMOR3, kTier3, ARMOR2, Cond::none, kArmor),
    row(ARMOR4, kTier4, ARMOR3, Cond::none, kArmor),
    row(ARMOR5, kTier5, ARMOR4, Cond::none, kArmor),
    row(HELMET1, {wood(15), pants(2)}, NULL_ITEM, Cond::first_of_family),
    row(HELMET2, {wood(20), stone(10), pants(3), orc(1)}, HELMET1, Cond::none, kHelmet),
    row(HELMET3, {wood(50), stone(20), pants(3), orc(5), gold(10)}, HELMET2, Cond::none, kHelmet),
    row(HELMET4, {stone(40), gold(20), orc(5), ogre(10), diamond(5)}, HELMET3, Cond::none, kHelmet),
    row(HELMET5, {gold(30), orc(10), ogre(15), diamond(10), amethyst(5)}, HELMET4, Cond::none,
        kHelmet),
}};

// The families whose tiers replace one another: axes, swords, coats, armour, helmets.
constexpr std::size_t kFamilies = 5;

// The family of a wearable item type, from the equipment numbering (axes and swords share
// the weapon slot but are two families).
std::optional<std::size_t> family_of(ItemType type) {
    // A type without an equipment number, such as a material or a bonfire, belongs to no family.
    const std::optional<world::EquipmentNumber> n = world::equipment_number(type);
    if (!n)
        return std::nullopt;
    if (n->category == world::kWeaponSlot)
        return n->number < world::kFirstSword ? 0u : 1u;
    // The weapon slot fills families 0 and 1, so the other categories move up by one: category 1
    // becomes family 2. craftable uses the result as an index, so it must stay below kFamilies.
    return static_cast<std::size_t>(n->category) + 1u;
}

// Tries every item type number and looks in the bag for those of the product's family. Any tier
// counts, the product itself included: holding AXE3 alone is enough to keep AXE1 off the list.
bool family_held(const InvenManager& bag, ItemType product) {
    const std::optional<std::size_t> family = family_of(product);
    if (!family)
        return false;
    for (std::int32_t i = 0; i < world::kItemTypes; ++i) {
        const auto type = static_cast<ItemType>(i);
        // The family is known to have a value here, so types without one never compare equal.
        if (family_of(type) == family && bag.FindItem(type) != nullptr)
            return true;
    }
    return false;
}

bool condition_met(const Recipe& recipe, const InvenManager& bag, bool at_campfire) {
    switch (recipe.condition) {
        case Cond::none:
            return true;
        case Cond::at_campfire:
            return at_campfire;
        case Cond::first_of_family:
            return !family_held(bag, recipe.product);
        case Cond::bag_level:
            // The level counts the bags already opened, so the last one is offered at kMaxBags -
            // 1; a level outside the range offers none.
            return bag.BackPackLv >= 0 && bag.BackPackLv < InvenManager::kMaxBags;
    }
    // Reached only by a value that is none of the enumerators; such a recipe is refused.
    return false;
}

}  // namespace

std::span<const Recipe> recipes() {
    return kRecipes;
}

// The pointer leads into the constant table, so callers may keep it and must not free it.
const Recipe* find_recipe(ItemType product) {
    for (const Recipe& r : kRecipes) {
        if (r.product == product)
            return &r;
    }
    return nullptr;
}

std::int64_t material_cost(const Recipe& recipe, const CraftMaterial& material,
                           const InvenManager& bag) {
    // The rising price hangs on the condition, not on the product, so any row given bag_level
    // would follow it.
    if (recipe.condition != Cond::bag_level)
        return material.count;
    // Bags made so far, within the bag's own bounds: the cost never turns negative.
    const std::int64_t made = std::clamp<std::int64_t>(bag.BackPackLv, 0, InvenManager::kMaxBags);
    // With two bags made, the 10 wood of the table cost 10 * (2 + 1) = 30. The product is worked
    // out in 64 bits, the same width held_count returns.
    return std::int64_t{material.count} * (made + 1);
}

// Reads only the one slot that FindItem returns for the type.
std::int64_t held_count(const InvenManager& bag, ItemType type) {
    const itemSlot* slot = bag.FindItem(type);
    return slot != nullptr ? slot->GetItemCount() : 0;
}

// Used both to build the list and again when a button is tapped, so the two follow the same rules.
// Each material is compared on its own; a type named twice in a row would be tested twice against
// the same stock, so a row names each type once.
bool can_craft(const Recipe& recipe, const InvenManager& bag, bool at_campfire) {
    for (const CraftMaterial& m : recipe.material_list()) {
        if (held_count(bag, m.type) < material_cost(recipe, m, bag))
            return false;
    }
    // The replaced tier is not among the materials, so it needs its own check; one held piece is
    // enough.
    if (recipe.previous != NULL_ITEM && bag.FindItem(recipe.previous) == nullptr)
        return false;
    return condition_met(recipe, bag, at_campfire);
}

std::vector<ItemType> craftable(const InvenManager& bag, bool at_campfire) {
    std::vector<ItemType> out;
    // One flag per family, set once an upgrade of it has been listed. First tiers have no previous
    // tier and pass by these flags; their own condition holds them back.
    std::array<bool, kFamilies> upgrade_listed{};
    for (const Recipe& r : kRecipes) {
        const std::optional<std::size_t> family = family_of(r.product);
        const bool upgrade = r.previous != NULL_ITEM && family.has_value();
        // With AXE1, AXE2 and materials for both upgrades in the bag, the AXE2 row is listed and
        // AXE3 is skipped here.
        if (upgrade && upgrade_listed[*family])
            continue;
        if (!can_craft(r, bag, at_campfire))
            continue;
        out.push_back(r.product);
        // Set only after can_craft has passed, so a refused row does not hide a later one: with
        // AXE2 but no AXE1, the AXE2 row fails and AXE3 can still be listed.
        if (upgrade)
            upgrade_listed[*family] = true;
    }
    return out;
}

}  // namespace items
