/*
 * Finds the spot of a quest the backpack can fulfil and presses the quest windows' buttons, at
 * most one per call. Both entry points rest on the same test of the bag, so the player is not led
 * to an NPC whose offer would be declined with the same bag. A quest's number serves as its index
 * in the quest table and in the list of NPC positions alike.
 */
#include "app/autoplay_quests.hpp"

#include <limits>

#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "items/inven_manager.hpp"
#include "items/item_slot.hpp"
#include "items/npc_manager.hpp"
#include "items/quest_manager.hpp"
#include "items/trophy_manager.hpp"
#include "scenes/quest_scenes.hpp"
#include "scenes/scenes.hpp"

namespace app {

namespace {

// The number is checked before it is cast to an index, as a negative one would turn into a huge
// one. Only the slot FindItem returns is counted: with 10 wanted, a slot of 9 fails and one of 10
// passes.
bool deliverable(int quest) {
    const items::InvenManager* bag = items::InvenManager::current.get();
    if (bag == nullptr || !items::is_quest(quest) || items::TrophyManager::CheckData(quest))
        return false;
    const items::QuestRow& row = items::kQuests[static_cast<std::size_t>(quest)];
    const items::itemSlot* slot = bag->FindItem(row.item);
    return slot != nullptr && slot->GetItemCount() >= row.count;
}

engine::Object* shown(const engine::Ref<engine::Object>& ref) {
    engine::Object* o = ref.get();
    return o != nullptr && o->active_in_hierarchy() ? o : nullptr;
}

bool press_child(engine::Object* window, std::string_view child) {
    if (window == nullptr)
        return false;
    engine::Transform* t = window->transform().find(child);
    engine::Button* button = t != nullptr ? t->object().get_component<engine::Button>() : nullptr;
    if (button == nullptr || !button->is_interactable())
        return false;
    button->press();
    return true;
}

}  // namespace

std::optional<engine::Vector3> deliverable_quest_spot(engine::Vector3 here) {
    const items::NPCManager* npcs = items::NPCManager::current.get();
    if (npcs == nullptr)
        return std::nullopt;
    std::optional<engine::Vector3> best;
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < npcs->NpcPos.size(); ++i) {
        const engine::Transform* spot = npcs->NpcPos[i].get();
        if (spot == nullptr || !deliverable(static_cast<int>(i)))
            continue;
        const float d = engine::distance(spot->position(), here);
        // Strictly less, so of two spots equally far the lower quest number stays.
        if (d < nearest) {
            nearest = d;
            best = spot->position();
        }
    }
    return best;
}

// Tried from the reward popup down to the talk button; the first press ends the call. An offer on
// view ends it even when its button cannot be pressed.
bool quest_step() {
    items::QuestManager* quests = items::QuestManager::current.get();
    if (quests == nullptr)
        return false;
    if (const items::RewardWindow* popup = quests->rewardWin.get();
        popup != nullptr && popup->object().active_in_hierarchy() &&
        press_child(&popup->object(), scenes::kCloseButtonObject)) {
        return true;
    }
    if (press_child(shown(quests->RWindow), scenes::kCloseButtonObject))
        return true;
    if (engine::Object* offer = shown(quests->QWindow)) {
        return deliverable(quests->selectindex) ? press_child(offer, scenes::kYesButtonObject)
                                                : press_child(offer, scenes::kNoButtonObject);
    }
    if (engine::Object* talk = shown(quests->Btn);
        talk != nullptr && deliverable(quests->selectindex)) {
        if (engine::Button* button = talk->get_component<engine::Button>();
            button != nullptr && button->is_interactable()) {
            button->press();
            return true;
        }
    }
    return false;
}

}  // namespace app
