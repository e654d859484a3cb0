// The battle scenes' backpack: a panel of 16 slot widgets in two rows of eight at the top
// right of the HUD, one icon per item type, and the panel's sound. Each slot's press,
// release and tap are bound to the slot through the pointer.

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/audio.hpp"
#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "items/inven_manager.hpp"
#include "items/item_slot.hpp"
#include "items/slot_pointer.hpp"
#include "scenes/battle_parts.hpp"
#include "scenes/scenes.hpp"

namespace scenes {

namespace {

constexpr int kColumns = 8;
constexpr float kCell = 90.0f;
constexpr engine::Vector2 kSlotSize{80.0f, 80.0f};
constexpr engine::Vector2 kIconSize{64.0f, 64.0f};
constexpr engine::Vector2 kMarkSize{20.0f, 20.0f};
constexpr engine::Vector2 kPanelAnchor{1.0f, 1.0f};
constexpr engine::Vector2 kPanelSize{kColumns * kCell, 2 * kCell};
constexpr engine::Vector2 kPanelPosition{-kColumns * kCell * 0.5f - 20.0f, -kCell - 20.0f};

engine::Object* add_child(engine::Scene& scene, std::string_view name, engine::Object& parent) {
    return scene.create_object(name, &parent.transform());
}

engine::Text* add_label(engine::Scene& scene, std::string_view name, engine::Object& parent,
                        engine::Vector2 anchor) {
    engine::Object* o = add_child(scene, name, parent);
    add_rect(*o, anchor, engine::Vector2(0.0f), engine::Vector2(kSlotSize.x, 20.0f));
    auto* text = o->add_component<engine::Text>();
    text->set_raycast_target(false);
    return text;
}

// One slot: its frame takes the pointer; icon, count, name and the worn mark lie on it.
void build_slot(engine::Scene& scene, engine::Object& panel, int index) {
    engine::Object* o = add_child(scene, fmt::format("Slot{}", index), panel);
    const float column = static_cast<float>(index % kColumns);
    const float row = static_cast<float>(index / kColumns);
    add_rect(*o, engine::Vector2(0.0f, 1.0f),
             engine::Vector2(kCell * (column + 0.5f), -kCell * (row + 0.5f)), kSlotSize);
    o->add_component<engine::Image>()->set_sprite("slot_frame");
    auto* slot = o->add_component<items::itemSlot>();

    engine::Object* icon = add_child(scene, "Icon", *o);
    add_rect(*icon, engine::Vector2(0.5f, 0.5f), engine::Vector2(0.0f), kIconSize);
    slot->m_ItemImage = icon->add_component<engine::Image>();
    slot->m_ItemText = add_label(scene, "Count", *icon, engine::Vector2(0.5f, 0.0f));
    slot->m_NameText = add_label(scene, "Name", *icon, engine::Vector2(0.5f, 1.0f));
    engine::Object* mark = add_child(scene, "Equipped", *o);
    add_rect(*mark, engine::Vector2(1.0f, 1.0f), engine::Vector2(-kMarkSize.x * 0.5f), kMarkSize);
    mark->add_component<engine::Image>()->set_sprite("equipped_mark");
    slot->EquipIcon = mark;

    auto* pointer = o->add_component<items::SlotPointer>();
    const engine::Ref<items::itemSlot> target(slot);
    pointer->on_press().add_listener(target, [target] {
        if (items::itemSlot* s = target.get())
            s->OnKeyDownClick();
    });
    pointer->on_release().add_listener(target, [target] {
        if (items::itemSlot* s = target.get())
            s->OnKeyUpClick();
    });
    pointer->on_tap().add_listener(target, [target] {
        if (items::itemSlot* s = target.get())
            s->OnClick();
    });
}

}  // namespace

std::string item_icon_name(int item_type) {
    return fmt::format("item{:02}", item_type);
}

void build_battle_backpack(engine::Scene& scene, engine::Object& hud) {
    // The panel wakes complete, icons and all, also when built outside a scene builder.
    const engine::DeferredWake complete;
    engine::Object* panel = add_child(scene, kBackpackObject, hud);
    add_rect(*panel, kPanelAnchor, kPanelPosition, kPanelSize);
    for (int i = 0; i < items::InvenManager::kSlots; ++i)
        build_slot(scene, *panel, i);
    auto* sound = panel->add_component<engine::AudioSource>();
    sound->play_on_awake = false;
    sound->set_clip(kBackpackClip);
    auto* bag = panel->add_component<items::InvenManager>();
    for (int type = 0; type < world::kItemTypes; ++type)
        bag->ImageArray.push_back(item_icon_name(type));
}

}  // namespace scenes
