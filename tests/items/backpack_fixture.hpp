#pragma once
// The game's own backpack panel and character equipment, built by the battle scenes' builders
// into a scene a test puts together itself, and what a test reads of them.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "items/inven_manager.hpp"
#include "scenes/battle_parts.hpp"
#include "scenes/scenes.hpp"

namespace backpack_test {

using world::ItemType;
using Held = std::vector<std::pair<ItemType, std::int64_t>>;

// The battle scenes' backpack on a canvas of its own; the scene's backpack from now on.
inline items::InvenManager* add_backpack() {
    engine::Object* hud = engine::create_object("BagCanvas");
    hud->add_component<engine::Canvas>();
    scenes::build_battle_backpack(engine::active_scene(), *hud);
    return items::InvenManager::current.get();
}

// A template that builds `plain` and dresses it with the player characters' equipment.
inline engine::Template equipped(engine::Template plain) {
    return engine::Template{plain.name, [plain] {
                                engine::Object* o = plain.build();
                                if (o != nullptr)
                                    scenes::add_character_equipment(*o);
                                return o;
                            }};
}

// What the open slots hold, slot by slot (an empty slot as NULL_ITEM 0).
inline Held slots(const items::InvenManager& bag) {
    Held out;
    for (const engine::Ref<items::itemSlot>& ref : bag.Slotlist) {
        const items::itemSlot* s = ref.get();
        out.emplace_back(s != nullptr ? s->m_item : ItemType::NULL_ITEM,
                         s != nullptr ? s->GetItemCount() : 0);
    }
    return out;
}

// Only the filled slots, in slot order.
inline Held held(const items::InvenManager& bag) {
    Held out = slots(bag);
    std::erase_if(out, [](const auto& s) { return s.first == ItemType::NULL_ITEM; });
    return out;
}

}  // namespace backpack_test
