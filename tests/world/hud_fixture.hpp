#pragma once
// A small battle HUD for tests: the two message lines, the tip panel with its pictures, and
// a unit registry whose local player the panels follow. English texts.

#include <string>
#include <vector>

#include "engine/app.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "player/my_player.hpp"
#include "world/battle_manager.hpp"
#include "world/info_msg_manager.hpp"
#include "world/object_state.hpp"
#include "world/tip_list_manager.hpp"

namespace hud_test {

inline void fresh_engine() {
    engine::testing::reset_engine();
    engine::app().set_system_language(engine::SystemLanguage::english);
    engine::set_console_echo(false);
}

// The message lines on a HUD canvas.
struct MessageLines {
    world::InfoMsgManager* manager = nullptr;
    engine::Text* line1 = nullptr;
    engine::Text* line2 = nullptr;

    MessageLines() {
        engine::Object* canvas = engine::create_object("HUD");
        line1 = engine::create_object("msg", &canvas->transform())->add_component<engine::Text>();
        line2 = engine::create_object("msg2", &canvas->transform())->add_component<engine::Text>();
        line1->set_color({0, 0, 0, 0});
        line2->set_color({0, 0, 0, 0});
        engine::DeferredWake wait;  // the fields are scene data, set before the wake
        manager = canvas->add_component<world::InfoMsgManager>();
        manager->msgtex = line1;
        manager->msgtex2 = line2;
    }
};

// A tip panel with `pictures` pictures named tip0, tip1, ...
inline world::TipListManager* make_tip_panel(int pictures) {
    engine::Object* panel = engine::create_object("Tips");
    engine::Text* text =
        engine::create_object("TipText", &panel->transform())->add_component<engine::Text>();
    engine::Image* image =
        engine::create_object("TipImage", &panel->transform())->add_component<engine::Image>();
    engine::DeferredWake wait;
    auto* tips = panel->add_component<world::TipListManager>();
    tips->TipText = text;
    tips->TipImage = image;
    for (int i = 0; i < pictures; ++i)
        tips->spriteArray.push_back("tip" + std::to_string(i));
    return tips;
}

// A registry with a local player standing at `at`.
struct LocalPlayer {
    world::BattleManager* registry = nullptr;
    player::MyPlayer* player = nullptr;
    world::ObjectState* state = nullptr;

    explicit LocalPlayer(engine::Vector3 at = {100.0f, 0.0f, 100.0f}) {
        registry = engine::create_object("BattleManager")->add_component<world::BattleManager>();
        engine::Object* body = engine::create_object("Player");
        body->transform().set_position(at);
        state = body->add_component<world::ObjectState>();
        player = body->add_component<player::MyPlayer>();
        player->ObjType = 1;
        registry->myPlayer = player;
    }
};

// A unit (not registered) carrying hit points, as a target.
inline world::NetworkObj* make_unit(const char* name, engine::Vector3 at, int hp, int max_hp,
                                    int level) {
    engine::Object* o = engine::create_object(name);
    o->transform().set_position(at);
    auto* state = o->add_component<world::ObjectState>();
    auto* unit = o->add_component<world::NetworkObj>();
    state->InitMaxHP(hp, max_hp);
    state->UnitName = name;
    unit->m_Level = level;
    return unit;
}

inline std::vector<std::string> console() {
    return engine::journal().texts(engine::JournalKind::console);
}

}  // namespace hud_test
