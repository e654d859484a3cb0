#pragma once
// The player's own HUD panel: hit points, hunger, warmth, experience, level and name. It
// finds the local player lazily, once the unit registry has one, and refreshes every fixed
// step.

#include <cstdint>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace world {

class LocalPlayer;

// The experience that finishes a level, from the local player's experience curve, which the
// local player connects; the panel shows 0 % while nothing is connected.
engine::Slot<std::int32_t(std::int32_t level)>& experience_curve();

class InfoUI : public engine::Component {
  public:
    engine::Ref<LocalPlayer> PlayerState;
    engine::Ref<engine::Slider> HpSlider;
    engine::Ref<engine::Text> HpText;
    engine::Ref<engine::Slider> MpSlider;
    engine::Ref<engine::Text> MpText;
    engine::Ref<engine::Slider> ColdSlider;
    engine::Ref<engine::Text> ColdText;
    engine::Ref<engine::Slider> ExpSlider;
    engine::Ref<engine::Text> ExpText;
    engine::Ref<engine::Text> LevelText;
    engine::Ref<engine::Text> IDText;

    void start() override;
    void fixed_update() override;

  private:
    void refresh(LocalPlayer& player);
};

struct SliderReading {
    float value;
    float maximum;
};
// Puts a maximum, then a value on a slider, and returns what the slider holds afterwards
// (the value limited to its range); without a slider, the values as given.
SliderReading set_slider(engine::Slider* slider, float value, float maximum);
// set_slider, then "value/maximum" from what the slider holds.
void show_gauge(engine::Slider* slider, engine::Text* text, float value, float maximum);

}  // namespace world
