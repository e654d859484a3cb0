#pragma once
// What can be crafted: one row per product with the materials it takes (in the order the
// recipe guide shows them), the previous tier it replaces, the extra condition for offering
// it, the equipment category taken off afterwards and the tip shown. The craft list and the
// recipe guide both read this one table, in its order, which is the order of the list.
//
// Tools, weapons and armour come in families (axes, swords, coats, armour, helmets) whose
// tiers replace one another: a first tier is offered only while no tier of its family is
// held, a higher tier only with the tier before it, and of a family's upgrades only the
// first one offered is listed.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "world/item_numbers.hpp"

namespace items {

class InvenManager;

struct CraftMaterial {
    world::ItemType type = world::ItemType::NULL_ITEM;
    std::int32_t count = 0;
};

enum class CraftCondition {
    none,
    // The local player stands at a bonfire.
    at_campfire,
    // No tier of the product's family is held.
    first_of_family,
    // Another bag can still be opened.
    bag_level,
};

struct Recipe {
    static constexpr std::size_t kMaxMaterials = 5;

    world::ItemType product = world::ItemType::NULL_ITEM;
    std::array<CraftMaterial, kMaxMaterials> materials{};
    std::size_t material_count = 0;
    // The tier this one replaces; NULL_ITEM for none.
    world::ItemType previous = world::ItemType::NULL_ITEM;
    CraftCondition condition = CraftCondition::none;
    // The equipment category emptied after the craft; -1 for none.
    int reset_category = -1;
    // The tip shown after the craft; -1 for none.
    int tip = -1;
    // The recipe guide shows it (roast meat has no guide entry).
    bool guided = true;

    std::span<const CraftMaterial> material_list() const {
        return {materials.data(), material_count};
    }
};

// Every recipe, in the craft list's order.
std::span<const Recipe> recipes();
// The recipe of a product; nullptr for what cannot be crafted.
const Recipe* find_recipe(world::ItemType product);

// How many of a material the recipe takes from `bag` now: the bag's materials grow with
// every bag made (10 wood and 10 stone more each); every other count is the table's.
std::int64_t material_cost(const Recipe& recipe, const CraftMaterial& material,
                           const InvenManager& bag);
// The count of the backpack's slot of a type; 0 when it is not held.
std::int64_t held_count(const InvenManager& bag, world::ItemType type);

// Whether `bag` can make the recipe now: every material at its cost, the previous tier held
// and the extra condition met. `at_campfire` says whether the local player stands at a fire.
bool can_craft(const Recipe& recipe, const InvenManager& bag, bool at_campfire);

// The products the craft list offers for `bag`, in the list's order: at most one per
// family, the bag, the two bonfires and roast meat.
std::vector<world::ItemType> craftable(const InvenManager& bag, bool at_campfire);

}  // namespace items
