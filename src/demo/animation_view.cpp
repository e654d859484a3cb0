/*
 * Draws one button per animation name on each GUI pass and turns a press into a bool parameter on
 * the Animator that start() found. The name table drives it all: names[i] gives a row its label
 * and its parameter, and i gives its height in the list. Nothing here sets a parameter back to
 * false.
 */
#include "demo/animation_view.hpp"

namespace demo {

const std::array<std::string_view, Animation_view::kAnimationCount>&
Animation_view::animation_names() {
    static constexpr std::array<std::string_view, kAnimationCount> names = {
        "Attack_01",       "Attack_02",       "Attack_03",      "Attack_04",
        "Attack_05",       "Attack_06",       "Attack_07",      "Attack_08",
        "Attack_09",       "Attack_10",       "Attack_11",      "Attack_12",
        "Attack_13",       "Attack_14",       "Attack_15",      "Attack_16",
        "Attack_17",       "Attack_18",       "Combo_01",       "Combo_02",
        "Damage_01",       "Damage_02",       "Damage_Left_01", "Damage_Left_02",
        "Damage_Right_01", "Damage_Right_02", "Dash",           "Dead_01",
        "Dead_02",         "Dead_03",         "Dead_04",        "Rolling_Back_01",
        "Rolling_Back_02", "Rolling_Front",   "Rolling_Left",   "Rolling_Right",
        "Step_Back",       "Step_Left",       "Step_Right",
    };
    return names;
}

void Animation_view::start() {
    anim = get_component<engine::Animator>();
}

void Animation_view::on_gui(engine::ImmediateGui& gui) {
    gui.box(kBox);
    scrollPosition = gui.begin_scroll_view(kScrollView, scrollPosition, kContent);
    const auto& names = animation_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Rows stand 25 apart, so the last one, i = 38, runs from 950 to 970 and fits the 975 of
        // kContent; a longer list needs taller content.
        const engine::GuiRect button{0.0f, kButtonSpacing * static_cast<float>(i), kButtonWidth,
                                     kButtonHeight};
        if (gui.button(button, names[i])) {
            if (engine::Animator* a = anim.get())
                a->set_bool(names[i], true);
        }
    }
    gui.end_scroll_view();
}

}  // namespace demo
