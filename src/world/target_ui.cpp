/*
 * Each frame TargetFloor::update goes from the registry to the local player to the aimed
 * transform, places the marker there and hands the unit to TargetUI::SetTarget, which stores it
 * and shows the panel. TargetUI::fixed_update then polls the stored unit for health and level.
 * Hiding both objects is TargetFloor's part.
 */
#include "world/target_ui.hpp"

#include "world/battle_manager.hpp"
#include "world/hud_format.hpp"
#include "world/info_ui.hpp"
#include "world/local_player.hpp"
#include "world/network_obj.hpp"
#include "world/object_state.hpp"

namespace world {

// A null or dead unit returns before anything is written, so the earlier Target, name and
// visibility stay.
void TargetUI::SetTarget(NetworkObj* unit) {
    if (unit == nullptr || !unit->alive())
        return;
    Target = unit;
    if (engine::Text* t = TargetName.get()) {
        const ObjectState* state = unit->objstate.get();
        t->set_text(state != nullptr ? state->UnitName : std::string());
    }
    object().set_active(true);
}

void TargetUI::fixed_update() {
    NetworkObj* unit = Target.get();
    if (unit == nullptr)
        return;
    const ObjectState* state = unit->objstate.get();
    show_gauge(HpSlider.get(), HpText.get(),
               state != nullptr ? static_cast<float>(state->currentHp) : 0.0f,
               state != nullptr ? static_cast<float>(state->maxHp) : 0.0f);
    if (engine::Text* t = LevelText.get())
        t->set_text(level_text(unit->m_Level));
}

void TargetFloor::update() {
    const BattleManager* registry = BattleManager::current.get();
    LocalPlayer* player = registry != nullptr ? registry->myPlayer.get() : nullptr;
    engine::Transform* aim = player != nullptr ? player->target.get() : nullptr;
    engine::Transform* marker = target.get();
    TargetUI* panel = targetUI.get();
    // Null if any link is missing, be it the registry, the player or the target, so all three
    // cases hide marker and panel alike.
    if (aim == nullptr) {
        if (marker != nullptr)
            marker->object().set_active(false);
        if (panel != nullptr)
            panel->object().set_active(false);
        return;
    }
    if (marker != nullptr) {
        marker->object().set_active(true);
        marker->set_position(aim->position() + engine::Vector3{0.0f, kLift, 0.0f});
    }
    if (panel != nullptr)
        panel->SetTarget(aim->object().get_component<NetworkObj>());
}

}  // namespace world
