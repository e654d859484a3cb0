#pragma once
// The animation viewer: a box with a scroll view of one button per animation of the
// character; pressing a button sets the character's bool parameter of that name.

#include <array>
#include <string_view>

#include "engine/animator.hpp"
#include "engine/imgui.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace demo {

class Animation_view : public engine::GuiBehaviour {
  public:
    static constexpr std::size_t kAnimationCount = 39;
    static constexpr engine::GuiRect kBox{10.0f, 10.0f, 170.0f, 300.0f};
    static constexpr engine::GuiRect kScrollView{20.0f, 20.0f, 150.0f, 280.0f};
    static constexpr engine::GuiRect kContent{0.0f, 0.0f, 100.0f, 975.0f};
    static constexpr float kButtonWidth = 130.0f;
    static constexpr float kButtonHeight = 20.0f;
    static constexpr float kButtonSpacing = 25.0f;

    // The buttons' labels in order, which are also the bool parameters they set.
    static const std::array<std::string_view, kAnimationCount>& animation_names();

    engine::Ref<engine::Animator> anim;
    engine::Vector2 scrollPosition{0.0f, 0.0f};

    void start() override;
    void on_gui(engine::ImmediateGui& gui) override;
};

}  // namespace demo
