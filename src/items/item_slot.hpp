#pragma once
// One slot widget of the backpack: the item type it holds with its count, its icon, count
// and name texts, and the mark that shows the item is worn. Pressing it, releasing over it
// and tapping it are bound to it in the scene (OnKeyDownClick, OnKeyUpClick, OnClick).
//
// A stack holds at most 9999 items. Main thread only.

#include <cstdint>
#include <string_view>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"
#include "world/item_numbers.hpp"

namespace items {

class itemSlot : public engine::Component {
  public:
    // The item catalogue's numbering; NULL_ITEM marks an empty slot.
    using ITEMTYPE = world::ItemType;

    // The largest stack.
    static constexpr std::int64_t kMaxCount = 9999;

    ITEMTYPE m_item = ITEMTYPE::NULL_ITEM;
    std::int64_t m_itemcont = 0;
    // The slot's position 0 to 15, set when the backpack wakes.
    int SlotIndex = 0;
    // The item's icon; its object is hidden while the slot is empty.
    engine::Ref<engine::Image> m_ItemImage;
    // The count, as decimal digits, and the item's name. An emptied slot leaves both as
    // they were (the icon's object hides them).
    engine::Ref<engine::Text> m_ItemText;
    engine::Ref<engine::Text> m_NameText;
    // Shown while the item is worn.
    engine::Ref<engine::Object> EquipIcon;

    std::int64_t GetItemCount() const { return m_itemcont; }
    bool empty() const { return m_item == ITEMTYPE::NULL_ITEM; }
    // The equipped mark shows.
    bool equipped() const;

    // Adds a signed amount: a count of 0 or less empties the slot, and no stack grows past
    // kMaxCount.
    void changeCount(std::int64_t count);
    // Fills the slot with a count of 0 to kMaxCount.
    void AddItem(ITEMTYPE item, std::string_view ItemImage, std::int64_t count,
                 std::string_view name);
    // Empties the slot: no item, count 0, no icon, no mark.
    void Clear();
    // Shows or hides the equipped mark, and plays the backpack's sound.
    void EquipSet(bool active);

    // A press on the slot selects it for a swap, when it holds an item.
    void OnKeyDownClick();
    // A release over the slot swaps the selected slot's contents with this one's.
    void OnKeyUpClick();
    // A tap: the selected item (if any) is swapped in, then the item in this slot is used.
    // Nothing at all while there is no local player.
    void OnClick();

  private:
    void SetCount(std::int64_t count);
};

}  // namespace items
