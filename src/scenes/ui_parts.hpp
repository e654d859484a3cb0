#pragma once
// Building blocks of the scenes' UI: panels, texts, captions from the message tables,
// buttons, toggles, sliders and input fields, and the binding of a control to a
// component's operation for as long as the component lives.

#include <string_view>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace scenes {

// An object under `parent`, shown or hidden.
engine::Object* add_panel(engine::Scene& scene, std::string_view name, engine::Transform& parent,
                          bool active = true);
engine::Text* add_ui_text(engine::Scene& scene, std::string_view name, engine::Transform& parent);
// A text that shows message `message` in the device language (the label localiser).
engine::Text* add_caption(engine::Scene& scene, std::string_view name, engine::Transform& parent,
                          int message);
// A button with an image, and a caption when `message` is not negative.
engine::Button* add_ui_button(engine::Scene& scene, std::string_view name,
                              engine::Transform& parent, int message = -1);
engine::Toggle* add_ui_toggle(engine::Scene& scene, std::string_view name,
                              engine::Transform& parent);
engine::Slider* add_ui_slider(engine::Scene& scene, std::string_view name,
                              engine::Transform& parent);
engine::InputField* add_ui_input(engine::Scene& scene, std::string_view name,
                                 engine::Transform& parent);

// Calls fn(target) on each click, for as long as `target` lives.
template <class C, class Fn>
void bind_click(engine::Button& button, C& target, Fn fn) {
    const engine::Ref<C> ref(target);
    button.on_click().add_listener(ref, [ref, fn] {
        if (C* c = ref.get())
            fn(*c);
    });
}

// A click shows (or hides) `object`.
void click_shows(engine::Button& button, engine::Object& object, bool shown = true);

}  // namespace scenes
