/*
 * Keeps a slot's item, count and widgets in step and turns taps into effects. Changes to the count
 * pass through SetCount(), which bounds it, and a stack that changeCount() brings to zero is
 * emptied by Clear(). Presses and releases are handed to the current InvenManager, which does the
 * swapping. OnClick() finishes a pending swap first, then either sends an equipment request or
 * looks up the item's Use, checks its gauge, takes one item and applies the effects.
 */
#include "items/item_slot.hpp"

#include <cstdint>
#include <string>

#include "items/inven_manager.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"

namespace items {

namespace {

using world::ItemType;

// What a tap on an item does, in this order: one item taken, the craft list rebuilt, the
// gauges raised, the backpack's sound, a bonfire placed. Items that need a gauge below its
// maximum do nothing at all otherwise.
enum class Need { nothing, hunger, warmth };
struct Use {
    // False in a default Use, which is how use_of() answers for types a tap does not consume.
    bool usable = false;
    Need need = Need::nothing;
    bool rebuild = false;
    std::int32_t hunger = 0;
    std::int32_t warmth = 0;
    bool sound = false;
    std::int32_t place = 0;  // CREATEOBJ_REQ's object kind; 0 for none
    BagUse use = BagUse::eaten;
};

constexpr std::int32_t kBonfire = 7;
constexpr std::int32_t kMeatBonfire = 8;

constexpr Use food(Need need, bool rebuild, std::int32_t hunger, std::int32_t warmth) {
    return Use{true, need, rebuild, hunger, warmth, true, 0, BagUse::eaten};
}
constexpr Use material() {
    return Use{true, Need::nothing, true, 0, 0, false, 0, BagUse::thrown_away};
}
constexpr Use bonfire(std::int32_t kind) {
    return Use{true, Need::nothing, false, 0, 0, false, kind, BagUse::placed};
}

// Equipment is worn or taken off instead (the bag, AXE5 and NULL_ITEM do nothing).
Use use_of(ItemType type) {
    switch (type) {
        case ItemType::LEAF:
            return food(Need::hunger, false, 8, 0);
        case ItemType::BRANCH:
        case ItemType::STON:
        case ItemType::GOLD:
        case ItemType::DIAMOND:
        case ItemType::AMETHYST:
            return material();
        case ItemType::CAMPFIRE:
            return bonfire(kBonfire);
        case ItemType::CAMPFIRE2:
            return bonfire(kMeatBonfire);
        case ItemType::RAWMEAT:
            // Only the gauge named by Need is tested: with hunger at its maximum, raw meat is not
            // eaten even if warmth is low.
            return food(Need::hunger, true, 15, 4);
        case ItemType::COOKEDMEAT:
            return food(Need::hunger, true, 23, 8);
        case ItemType::GOBLIN:
            return food(Need::warmth, true, 0, 3);
        case ItemType::ORC:
            return food(Need::warmth, true, 0, 5);
        case ItemType::OGRE:
            return food(Need::warmth, true, 0, 7);
        default:
            return Use{};
    }
}

bool needed(Need need, const player::MyPlayer& me) {
    switch (need) {
        case Need::hunger:
            // Strictly below: a gauge at its maximum refuses the item, and OnClick() then takes
            // nothing from the stack.
            return me.GetMana() < me.GetMaxmana();
        case Need::warmth:
            return me.GetCold() < me.GetMaxCol();
        default:
            return true;
    }
}

std::string count_text(std::int64_t count) {
    return std::to_string(count);
}

}  // namespace

bool itemSlot::equipped() const {
    const engine::Object* icon = EquipIcon.get();
    return icon != nullptr && icon->active_self();
}

void itemSlot::SetCount(std::int64_t count) {
    // Bounds the count to 0 through 9999: -3 becomes 0 and 12000 becomes 9999.
    m_itemcont = count < 0 ? 0 : (count > kMaxCount ? kMaxCount : count);
}

void itemSlot::changeCount(std::int64_t count) {
    // m_itemcont stays within 0 ... kMaxCount, so neither sum can overflow.
    std::int64_t next = 0;
    if (count >= 0) {
        // Compares with the room left instead of adding first. At 9990 the room is 9, so adding 20
        // gives 9999; below, -5 on a stack of 3 gives 0.
        next = count >= kMaxCount - m_itemcont ? kMaxCount : m_itemcont + count;
    } else {
        next = count <= -m_itemcont ? 0 : m_itemcont + count;
    }
    SetCount(next);
    if (engine::Text* t = m_ItemText.get())
        t->set_text(count_text(m_itemcont));
    // Clear() also resets m_item, so a caller that still needs the type must save it beforehand.
    if (m_itemcont <= 0)
        Clear();
}

void itemSlot::AddItem(ITEMTYPE item, std::string_view ItemImage, std::int64_t count,
                       std::string_view name) {
    // Replaces the contents rather than adding to them, and leaves the worn mark to the caller. A
    // count of 0 does not empty the slot; only NULL_ITEM makes it empty.
    m_item = item;
    if (engine::Image* icon = m_ItemImage.get())
        icon->set_sprite(ItemImage);
    if (engine::Text* t = m_NameText.get())
        t->set_text(name);
    SetCount(count);
    if (engine::Text* t = m_ItemText.get())
        t->set_text(count_text(m_itemcont));
    if (engine::Image* icon = m_ItemImage.get())
        icon->object().set_active(item != ITEMTYPE::NULL_ITEM);
}

void itemSlot::Clear() {
    m_itemcont = 0;
    m_item = ITEMTYPE::NULL_ITEM;
    if (engine::Image* icon = m_ItemImage.get()) {
        icon->set_sprite("");
        icon->object().set_active(false);
    }
    // This goes through EquipSet(), so emptying a slot also plays the backpack's sound once it has
    // an audio source.
    EquipSet(false);
}

void itemSlot::EquipSet(bool active) {
    if (engine::Object* icon = EquipIcon.get())
        icon->set_active(active);
    if (InvenManager* bag = InvenManager::current.get())
        bag->SoundPlay();
}

void itemSlot::OnKeyDownClick() {
    // An empty slot cannot start a swap, and a selection made earlier stays in force.
    if (empty())
        return;
    if (InvenManager* bag = InvenManager::current.get())
        bag->SetOnClickBegin(SlotIndex);
}

void itemSlot::OnKeyUpClick() {
    // Passed on from empty slots too, which lets an item be moved into a free slot.
    if (InvenManager* bag = InvenManager::current.get())
        bag->SetOnClickEnd(SlotIndex);
}

void itemSlot::OnClick() {
    InvenManager* bag = InvenManager::current.get();
    player::MyPlayer* me = player::local_player();
    if (bag == nullptr || me == nullptr)
        return;
    // A slot selected by a press elsewhere first moves its item here.
    bag->SetOnClickEnd(SlotIndex);
    // Read after the swap, which may have changed this slot's item, and kept in a local because
    // taking the last item resets m_item before the event is raised.
    const ITEMTYPE item = m_item;

    if (const auto worn = world::equipment_number(item)) {
        // Nothing changes here: the mark moves when the server reports the change.
        const bool wearing = me->worn(worn->category) == worn->number;
        // Number 0 asks for the category to be taken off. With number 3 worn, tapping item 3 sends
        // 0, while tapping item 2 of that category sends 2.
        protocol::CPacketSender::ITEM_EQUIP_REQ(
            static_cast<std::uint8_t>(worn->category),
            static_cast<std::uint8_t>(wearing ? 0 : worn->number));
        return;
    }
    const Use use = use_of(item);
    // Checked before anything is taken, so a refused tap costs no item and raises no event.
    if (!use.usable || !needed(use.need, *me))
        return;
    changeCount(-1);
    // Has to follow changeCount(), as the craft list depends on what is left in the bag.
    if (use.rebuild)
        rebuild_craft_list();
    if (use.hunger != 0)
        me->SetMana(use.hunger);
    if (use.warmth != 0)
        me->SetCold(use.warmth);
    if (use.sound)
        bag->SoundPlay();
    if (use.place != 0)
        protocol::CPacketSender::CREATEOBJ_REQ_SEND(use.place);
    // Raised last, with the saved type; when the final item was used, the count is 0.
    bag->events.used.invoke(item, use.use, GetItemCount());
}

}  // namespace items
