#pragma once
// The item catalogue: every item type's name and recipe-guide description as message
// numbers of the message tables. The numbering itself is the world's (world::ItemType), so
// that gathering, kill rewards, crafting, quests and the equipment visuals count alike.

#include <optional>
#include <string>

#include "world/item_numbers.hpp"

namespace items {

using world::ItemType;

// The name message of an item type; nothing for AXE5, NULL_ITEM and values outside the
// catalogue.
std::optional<int> name_message(ItemType type);
// The description the recipe guide shows; nothing for items without guide text.
std::optional<int> description_message(ItemType type);
// The name in the device language; " " (one blank) for a type without a name message.
std::string item_name(ItemType type);

}  // namespace items
