/*
 * The panel copies the local player's values into sliders and texts on each fixed step. Until it
 * holds a player it asks the unit registry for one and shows zero hit points. Texts are built from
 * what the sliders hold after the update, so bar and number agree.
 */
#include "world/info_ui.hpp"

#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "world/battle_manager.hpp"
#include "world/hud_format.hpp"
#include "world/local_player.hpp"
#include "world/object_state.hpp"

namespace world {

engine::Slot<std::int32_t(std::int32_t level)>& experience_curve() {
    // Created on the first call and shared by all callers, so the connecting side and the panel
    // use the same slot whichever comes first.
    static engine::Slot<std::int32_t(std::int32_t)> slot;
    return slot;
}

SliderReading set_slider(engine::Slider* slider, float value, float maximum) {
    if (slider == nullptr)
        return {value, maximum};
    // The maximum goes first because the slider limits the value to its range: going from 100 to
    // 150 with a value of 120, the other order would leave 100.
    slider->set_max_value(maximum);
    slider->set_value(value);
    return {slider->value(), slider->max_value()};
}

void show_gauge(engine::Slider* slider, engine::Text* text, float value, float maximum) {
    // A value of 130 with a maximum of 120 reads "120/120" with a slider, but "130/120" without
    // one.
    const SliderReading shown = set_slider(slider, value, maximum);
    if (text != nullptr)
        text->set_text(gauge_text(shown.value, shown.maximum));
}

void InfoUI::start() {
    if (engine::Text* t = IDText.get())
        t->set_text(record::SecurityPlayerPrefs::GetString(record::StoredKey::ID, "???"));
}

void InfoUI::fixed_update() {
    if (LocalPlayer* player = PlayerState.get()) {
        refresh(*player);
        return;
    }
    const BattleManager* registry = BattleManager::current.get();
    if (registry == nullptr)
        return;
    // Until the registry has its local player the panel reads zero hit points.
    PlayerState = registry->myPlayer;
    engine::Slider* hp = HpSlider.get();
    // Leaves the slider's maximum alone, so the text below reads, for example, "0/100" for a
    // slider set up with 100.
    if (hp != nullptr)
        hp->set_value(0.0f);
    if (engine::Text* t = HpText.get()) {
        t->set_text(hp != nullptr ? gauge_text(hp->value(), hp->max_value())
                                  : gauge_text(0.0f, 0.0f));
    }
}

void InfoUI::refresh(LocalPlayer& player) {
    // A player without an object state shows 0/0 hit points, while the other gauges still update.
    const ObjectState* state = player.objstate.get();
    show_gauge(HpSlider.get(), HpText.get(),
               state != nullptr ? static_cast<float>(state->currentHp) : 0.0f,
               state != nullptr ? static_cast<float>(state->maxHp) : 0.0f);
    show_gauge(MpSlider.get(), MpText.get(), static_cast<float>(player.GetMana()),
               static_cast<float>(player.GetMaxmana()));
    show_gauge(ColdSlider.get(), ColdText.get(), static_cast<float>(player.GetCold()),
               static_cast<float>(player.GetMaxCol()));
    if (engine::Text* t = LevelText.get())
        t->set_text(level_text(player.m_Level));
    // The curve is asked again each step, so a level change brings its new maximum at once. A need
    // of 0 makes exp_text show 0.00%.
    const float need = static_cast<float>(experience_curve()(player.m_Level));
    const SliderReading exp = set_slider(ExpSlider.get(), static_cast<float>(player.m_Exp), need);
    if (engine::Text* t = ExpText.get())
        t->set_text(exp_text(exp.value, exp.maximum));
}

}  // namespace world
