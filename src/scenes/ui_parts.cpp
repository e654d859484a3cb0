/*
 * Each builder creates an object under the given parent, adds its components and returns a
 * pointer, so that the caller can set it up and bind clicks. Captions are built on plain texts,
 * and buttons on captions. Listeners hold references that are checked at the click.
 */
#include "scenes/ui_parts.hpp"

#include "record/language_settext.hpp"

namespace scenes {

engine::Object* add_panel(engine::Scene& scene, std::string_view name, engine::Transform& parent,
                          bool active) {
    engine::Object* o = scene.create_object(name, &parent);
    o->set_active(active);
    return o;
}

engine::Text* add_ui_text(engine::Scene& scene, std::string_view name, engine::Transform& parent) {
    return scene.create_object(name, &parent)->add_component<engine::Text>();
}

engine::Text* add_caption(engine::Scene& scene, std::string_view name, engine::Transform& parent,
                          int message) {
    engine::Text* text = add_ui_text(scene, name, parent);
    // The localiser sits on the text's own object and gets its message number only once it has
    // been added.
    text->object().add_component<record::LanguaageSettext>()->index = message;
    return text;
}

engine::Button* add_ui_button(engine::Scene& scene, std::string_view name,
                              engine::Transform& parent, int message) {
    engine::Object* o = scene.create_object(name, &parent);
    o->add_component<engine::Image>();
    // Zero counts as a message number: 229 adds a "Caption" child, while the default -1 leaves the
    // image alone.
    if (message >= 0)
        add_caption(scene, "Caption", o->transform(), message);
    return o->add_component<engine::Button>();
}

engine::Toggle* add_ui_toggle(engine::Scene& scene, std::string_view name,
                              engine::Transform& parent) {
    engine::Object* o = scene.create_object(name, &parent);
    o->add_component<engine::Image>();
    return o->add_component<engine::Toggle>();
}

engine::Slider* add_ui_slider(engine::Scene& scene, std::string_view name,
                              engine::Transform& parent) {
    return scene.create_object(name, &parent)->add_component<engine::Slider>();
}

engine::InputField* add_ui_input(engine::Scene& scene, std::string_view name,
                                 engine::Transform& parent) {
    engine::Object* o = scene.create_object(name, &parent);
    o->add_component<engine::Image>();
    return o->add_component<engine::InputField>();
}

void click_shows(engine::Button& button, engine::Object& object, bool shown) {
    // The listener keeps a Ref, not a pointer, as the object may be gone by the time of a click;
    // get() then gives null and nothing happens. The object may be the button's own, which lets a
    // button hide itself.
    const engine::Ref<engine::Object> ref(object);
    button.on_click().add_listener(ref, [ref, shown] {
        if (engine::Object* o = ref.get())
            o->set_active(shown);
    });
}

}  // namespace scenes
