/*
 * Runs the battle's backpack over two lists of the same widgets: panel_slots_ has the slots found
 * on the panel, Slotlist the open ones, and lookups, additions and swaps work on Slotlist alone.
 * awake() has to fill both first; BackpackActive() later adds further panel slots to Slotlist.
 * Items from the world's signal and from the starting set both go through GetItem(), which changes
 * one slot, has the craft list rebuilt and then raises its events. A swap passes from press to
 * release through selectIndex, which a timer also resets.
 */
#include "items/inven_manager.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "engine/current.hpp"
#include "engine/log.hpp"
#include "items/craft_manager.hpp"
#include "items/item_catalogue.hpp"
#include "record/language_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "world/info_msg_manager.hpp"
#include "world/items.hpp"
#include "world/tip_list_manager.hpp"

namespace items {

engine::Ref<InvenManager> InvenManager::current;

namespace {

using world::ItemType;

// The starting sets chosen in the lobby ("GameItem" 1 to 4), given in this order, and the tip
// shown afterwards.
struct StartingSet {
    std::array<std::pair<ItemType, std::int64_t>, 4> items;
    // How many leading pairs of `items` are used; ItemSetting() stops there, so the filler pairs
    // of a shorter set are never given.
    std::size_t count;
    int tip;
};
constexpr std::array<StartingSet, 4> kStartingSets{{
    {{{{ItemType::LEAF, 10}, {ItemType::AXE1, 1}}}, 2, 2},
    {{{{ItemType::LEAF, 15}, {ItemType::AXE1, 1}, {ItemType::SWORD1, 1}}}, 3, 2},
    {{{{ItemType::LEAF, 15}, {ItemType::BRANCH, 5}, {ItemType::AXE1, 1}, {ItemType::CAMPFIRE, 1}}},
     4,
     3},
    {{{{ItemType::LEAF, 20}, {ItemType::AXE1, 1}, {ItemType::SWORD2, 1}}}, 3, 2},
}};

}  // namespace

// Does nothing in a scene without a craft manager. Call it after the slot has changed, so that the
// list is built from the new counts.
void rebuild_craft_list() {
    if (CraftManager* crafts = CraftManager::current.get())
        crafts->OnListUpdate();
}

void InvenManager::awake() {
    const bool mine =
        engine::claim_current(current, this, engine::LogLevel::error, "Not Single InvenManager");
    BackPackLv = 0;
    selectIndex = -1;
    Slotlist.clear();
    panel_slots_.clear();
    // The slots are the panel's first children, as far as each carries a slot widget.
    const std::size_t children = std::min<std::size_t>(transform().child_count(), kSlots);
    for (std::size_t i = 0; i < children; ++i) {
        engine::Transform* child = transform().child(i);
        itemSlot* slot = child != nullptr ? child->object().get_component<itemSlot>() : nullptr;
        // Stopping here, rather than skipping the child, keeps each index in panel_slots_ equal to
        // the child index, from which SlotIndex is set below.
        if (slot == nullptr)
            break;
        panel_slots_.emplace_back(slot);
    }
    if (panel_slots_.size() < static_cast<std::size_t>(kSlots)) {
        engine::log_warning(fmt::format("InvenManager: the panel holds {} of {} slots",
                                        panel_slots_.size(), kSlots));
    }
    if (ImageArray.size() < static_cast<std::size_t>(world::kItemTypes)) {
        engine::log_warning(fmt::format("InvenManager: ImageArray holds {} of {} icons",
                                        ImageArray.size(), world::kItemTypes));
    }
    for (std::size_t i = 0; i < panel_slots_.size(); ++i) {
        itemSlot& slot = *panel_slots_[i];
        slot.SlotIndex = static_cast<int>(i);
        slot.Clear();
        if (i < static_cast<std::size_t>(kStartSlots))
            Slotlist.push_back(panel_slots_[i]);
        else
            slot.object().set_active(false);
    }
    // Taken last, so that the clears above make no sound.
    audio = get_component<engine::AudioSource>();
    // Only the panel that claimed `current` connects; a second one sets up its slots but receives
    // no items or worn marks from the world.
    if (mine) {
        receiver_ = world::backpack_receiver().connect(
            *this, [this](ItemType type, std::int64_t count) { return GetItem(type, count); });
        marks_ = world::backpack_equip_mark().connect(
            *this, [this](ItemType type, bool worn) { return mark_worn(type, worn); });
    }
}

itemSlot* InvenManager::FindItem(ITEMTYPE itemtype) const {
    // Walks in opening order, so the lowest open slot wins. A reference whose widget is gone is
    // skipped, even when looking for an empty slot.
    for (const engine::Ref<itemSlot>& ref : Slotlist) {
        itemSlot* slot = ref.get();
        if (slot != nullptr && slot->m_item == itemtype)
            return slot;
    }
    return nullptr;
}

std::string InvenManager::GetImage(ITEMTYPE itemtype) const {
    // The index is used only once is_item() has accepted the type. A type beyond a short
    // ImageArray gets an empty sprite name instead of a read past the end.
    const std::int32_t i = world::item_index(itemtype);
    if (!world::is_item(itemtype) || static_cast<std::size_t>(i) >= ImageArray.size())
        return {};
    return ImageArray[static_cast<std::size_t>(i)];
}

std::string InvenManager::GetName(ITEMTYPE itemtype) {
    return item_name(itemtype);
}

// Tops up the existing stack or starts a new one, and keeps whatever fits even when it returns
// false. With 9990 held and 20 coming in, 9 are added, `arrived` reports 9 and 9999, `stack_full`
// reports 11, and the result is false. Callers must not take false to mean that nothing was added.
bool InvenManager::GetItem(ITEMTYPE itemtype, std::int64_t count) {
    if (!world::is_item(itemtype) || count <= 0)
        return false;
    itemSlot* slot = FindItem(itemtype);
    std::int64_t added = 0;
    if (slot != nullptr) {
        added = std::min(count, itemSlot::kMaxCount - slot->GetItemCount());
        if (added > 0)
            slot->changeCount(added);
    } else {
        // Reached only when no open slot holds the type, which keeps each type in a single stack.
        slot = FindItem(ITEMTYPE::NULL_ITEM);
        if (slot == nullptr) {
            world::InfoMsgManager::show(record::LanguageMgr::GetMsg(kMsgBagFull));
            events.refused.invoke(itemtype, count);
            return false;
        }
        added = std::min(count, itemSlot::kMaxCount);
        slot->AddItem(itemtype, GetImage(itemtype), added, GetName(itemtype));
    }
    const std::int64_t held = slot->GetItemCount();
    // A stack that was already full adds 0: no rebuild and no `arrived`, only `stack_full` with
    // the whole count.
    if (added > 0) {
        rebuild_craft_list();
        events.arrived.invoke(itemtype, added, held);
    }
    if (added == count)
        return true;
    events.stack_full.invoke(itemtype, count - added);
    return false;
}

bool InvenManager::mark_worn(ITEMTYPE itemtype, bool worn) {
    itemSlot* slot = FindItem(itemtype);
    if (slot == nullptr)
        return false;
    // EquipSet() also plays the sound, and the event follows even if the mark already had this
    // state.
    slot->EquipSet(worn);
    events.worn.invoke(itemtype, worn);
    return true;
}

void InvenManager::ItemSetting() {
    const std::int32_t chosen = record::SecurityPlayerPrefs::GetInt(record::StoredKey::GameItem, 0);
    // Choice 3 reads entry 2: 15 LEAF, 5 BRANCH, 1 AXE1 and 1 CAMPFIRE, then tip 3. Any value
    // outside 1 to 4, including the default 0, gives nothing and leaves the tip alone.
    if (chosen >= 1 && chosen <= static_cast<std::int32_t>(kStartingSets.size())) {
        const StartingSet& set = kStartingSets[static_cast<std::size_t>(chosen - 1)];
        for (std::size_t i = 0; i < set.count; ++i)
            GetItem(set.items[i].first, set.items[i].second);
        world::TipListManager::set_index(set.tip);
    }
    // Given at most once: the choice is spent whatever it was.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::GameItem, 0);
    record::SecurityPlayerPrefs::Save();
}

void InvenManager::BackpackActive() {
    // Level 0 opens slots 6 and 7, level 4 opens 14 and 15, and level 5 equals kMaxBags and is
    // refused. If the panel has too few widgets for a whole pair, neither slot opens and the level
    // stays as it is.
    const std::size_t first = static_cast<std::size_t>(kStartSlots + kSlotsPerBag * BackPackLv);
    if (BackPackLv < 0 || BackPackLv >= kMaxBags || first + kSlotsPerBag > panel_slots_.size())
        return;
    for (std::size_t i = first; i < first + kSlotsPerBag; ++i) {
        itemSlot* slot = panel_slots_[i].get();
        if (slot == nullptr)
            continue;
        slot->object().set_active(true);
        slot->Clear();
        Slotlist.push_back(panel_slots_[i]);
    }
    BackPackLv += 1;
}

void InvenManager::SetOnClickBegin(int slotindex) {
    selectIndex = slotindex;
    // Drops the timer of an earlier press. Otherwise a press at 0 s followed by one at 2 s would
    // lose the second selection at 3 s instead of 5 s.
    cancel_invoke("SelIndexClear");
    invoke("SelIndexClear", kSelectionSeconds, [this] { SelIndexClear(); });
}

void InvenManager::SetOnClickEnd(int slotindex) {
    // Without a selection selectIndex is -1, which ChangeSlot() rejects, so a stray release is
    // harmless. The timer may still run afterwards; it just sets -1 again, and a new press cancels
    // it.
    if (slotindex != selectIndex)
        ChangeSlot(selectIndex, slotindex);
    selectIndex = -1;
}

void InvenManager::SelIndexClear() {
    selectIndex = -1;
}

void InvenManager::ChangeSlot(int preslotindex, int nextslotindex) {
    const int open = open_slots();
    // Both positions index Slotlist, so a slot that is not yet open can be neither source nor
    // target.
    if (preslotindex < 0 || nextslotindex < 0 || preslotindex >= open || nextslotindex >= open)
        return;
    itemSlot* a = Slotlist[static_cast<std::size_t>(preslotindex)].get();
    itemSlot* b = Slotlist[static_cast<std::size_t>(nextslotindex)].get();
    if (a == nullptr || b == nullptr)
        return;
    // Everything of `a` is copied before it is overwritten, the sprite name as a string of its own
    // because AddItem() replaces the icon's. `b` can be read directly, since it is written last.
    // An empty slot swaps the same way: NULL_ITEM with count 0 moves over and hides the icon.
    const ITEMTYPE a_item = a->m_item;
    const engine::Image* a_icon = a->m_ItemImage.get();
    const std::string a_sprite = a_icon != nullptr ? a_icon->sprite() : std::string();
    const std::int64_t a_count = a->GetItemCount();
    const bool a_worn = a->equipped();
    const engine::Image* b_icon = b->m_ItemImage.get();
    const std::string b_sprite = b_icon != nullptr ? b_icon->sprite() : std::string();
    // AddItem() leaves the worn mark untouched, so the marks are exchanged separately; each
    // EquipSet() plays the sound, twice per swap.
    a->EquipSet(b->equipped());
    a->AddItem(b->m_item, b_sprite, b->GetItemCount(), GetName(b->m_item));
    b->EquipSet(a_worn);
    b->AddItem(a_item, a_sprite, a_count, GetName(a_item));
}

void InvenManager::SoundPlay() {
    if (engine::AudioSource* source = audio.get())
        source->play();
}

}  // namespace items
