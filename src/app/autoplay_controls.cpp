/*
 * Finds the scene's controls by name, presses them and reads the lobby's counters. An object is
 * handed out only while it is active in the hierarchy and a button is pressed only while it is
 * interactable; a miss comes back as null or false, never as a failure.
 */
#include "app/autoplay_controls.hpp"

#include "engine/settings.hpp"
#include "engine/ui.hpp"
#include "lobby/lobby_frame.hpp"
#include "scenes/scenes.hpp"

namespace app {

engine::Object* on_view(std::string_view name) {
    engine::Object* o = scenes::find_scene_object(name);
    return o != nullptr && o->active_in_hierarchy() ? o : nullptr;
}

bool press(engine::Object* o) {
    engine::Button* button = o != nullptr ? o->get_component<engine::Button>() : nullptr;
    if (button == nullptr || !button->is_interactable())
        return false;
    button->press();
    return true;
}

bool press_in(engine::Object& window, std::string_view child) {
    engine::Transform* t = window.transform().find(child);
    return t != nullptr && press(&t->object());
}

std::int64_t counter_shown(bool gold) {
    const lobby::LobbyManager* frame = lobby::LobbyManager::current.get();
    const engine::Text* text =
        frame != nullptr ? (gold ? frame->GoldText : frame->IronText).get() : nullptr;
    if (text == nullptr)
        return 0;
    // Text that does not parse as a number counts as 0.
    return engine::parse_int64(text->text()).value_or(0);
}

}  // namespace app
