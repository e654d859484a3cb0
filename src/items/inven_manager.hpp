#pragma once
// The backpack of one battle: a panel of 16 slot widgets of which 6 are open when the
// battle starts and every bag crafted opens 2 more. An item type lives in at most one open
// slot, so a new item joins the stack of its type or takes the first empty open slot. A tap
// uses the item (eats it, throws one away, asks the battle server to put equipment on or
// take it off, places a bonfire); a press on one slot and a release over another within 3 s
// swap their contents. The starting set chosen in the lobby is given once, at the start of
// the battle. Nothing of the backpack is stored.
//
// The world hands it gathered items (world::backpack_receiver) and has it mark what the
// local player wears (world::backpack_equip_mark); the panel connects both while it is the
// scene's backpack. What happens to the bag is published in `events` for the console.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "items/item_slot.hpp"

namespace items {

// What a tap did with one item.
enum class BagUse { eaten, thrown_away, placed };

// What happened to the bag, as it happens. Main thread only.
struct BagEvents {
    // Items joined the bag: the type, how many were added, and the count now held.
    engine::Signal<world::ItemType, std::int64_t, std::int64_t> arrived;
    // A tap used one item: the type, what it did, and the count left.
    engine::Signal<world::ItemType, BagUse, std::int64_t> used;
    // The worn mark of a type showed (true) or went (false), as the server reported it.
    engine::Signal<world::ItemType, bool> worn;
    // A new type found no empty open slot: the type and the count refused.
    engine::Signal<world::ItemType, std::int64_t> refused;
    // A stack reached its largest count: the type and how many did not fit.
    engine::Signal<world::ItemType, std::int64_t> stack_full;
};

class InvenManager : public engine::Component {
  public:
    using ITEMTYPE = itemSlot::ITEMTYPE;

    static engine::Ref<InvenManager> current;

    static constexpr int kSlots = 16;
    static constexpr int kStartSlots = 6;
    static constexpr int kSlotsPerBag = 2;
    static constexpr int kMaxBags = (kSlots - kStartSlots) / kSlotsPerBag;
    static constexpr float kSelectionSeconds = 3.0f;
    static constexpr int kMsgBagFull = 395;

    // One icon per item type, indexed by the type 0 to 37 (sprite names).
    std::vector<std::string> ImageArray;
    // The open slots, in the order they were opened; a slot's position is its SlotIndex.
    std::vector<engine::Ref<itemSlot>> Slotlist;
    // Bags crafted in this battle.
    int BackPackLv = 0;
    // The SlotIndex of the pressed slot; -1 for none.
    int selectIndex = -1;
    // The backpack's sound, the panel's own audio source.
    engine::Ref<engine::AudioSource> audio;

    BagEvents events;

    // Claims `current`, opens slots 0 to 5 and hides 6 to 15 (all emptied), then takes the
    // panel's audio source. The scene's bag level starts at 0.
    void awake() override;

    // Adds `count` items of a type, at most up to a full stack. False, with nothing changed,
    // for NULL_ITEM, a type outside the catalogue or a count of 0 or less; false when the bag
    // has no room for a new type (message 395) or a stack could not take them all.
    bool GetItem(ITEMTYPE itemtype, std::int64_t count);
    // The first open slot holding the type; FindItem(NULL_ITEM) is the first empty open
    // slot. nullptr when there is none.
    itemSlot* FindItem(ITEMTYPE itemtype) const;
    // The icon of an item type; empty for none.
    std::string GetImage(ITEMTYPE itemtype) const;
    // The item's name in the device language (" " for a type without one).
    static std::string GetName(ITEMTYPE itemtype);
    // Gives the starting set stored in "GameItem" (1 to 4), then stores 0 and saves.
    void ItemSetting();
    // Opens the next two slots; nothing once every slot is open.
    void BackpackActive();
    // A press on slot `slotindex` selects it for 3 s.
    void SetOnClickBegin(int slotindex);
    // A release over slot `slotindex`: swaps it with the selected slot, ends the selection.
    void SetOnClickEnd(int slotindex);
    void SoundPlay();

    int open_slots() const { return static_cast<int>(Slotlist.size()); }

  private:
    void SelIndexClear();
    void ChangeSlot(int preslotindex, int nextslotindex);
    // The worn mark of the first open slot holding the type; false when none holds it.
    bool mark_worn(ITEMTYPE itemtype, bool worn);

    // The panel's slot widgets by child index, open or not.
    std::vector<engine::Ref<itemSlot>> panel_slots_;
    engine::Connection receiver_;
    engine::Connection marks_;
};

// Asks the craft list to be built again (what the bag holds decides what can be made).
void rebuild_craft_list();

}  // namespace items
