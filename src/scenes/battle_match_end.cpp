// The battle scenes' match end: the quit window on the back key, the result window it leads
// to, the die screen's button to a result window of its own, and the link that sends the
// battle's returns through the start routing.

#include <string_view>

#include "battle/match_end.hpp"
#include "engine/ui.hpp"
#include "lobby/load_main.hpp"
#include "scenes/battle_parts.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_parts.hpp"

namespace scenes {

namespace {

constexpr int kYesMsg = 225;
constexpr int kNoMsg = 226;
constexpr int kPointMsg = 413;
constexpr int kConfirmMsg = 445;
constexpr int kToLobbyMsg = 489;
constexpr int kQuitGameMsg = 490;

// A result window under `parent`, hidden until it is shown.
engine::Object* build_result(engine::Scene& scene, std::string_view name,
                             engine::Transform& parent) {
    engine::Object* window = add_panel(scene, name, parent, false);
    engine::Transform& t = window->transform();
    auto* result = window->add_component<battle::RestartGame>();
    result->IDText = add_ui_text(scene, "IDText", t);
    result->RandMsgText = add_ui_text(scene, "RandMsgText", t);
    result->RankText = add_ui_text(scene, "RankText", t);
    result->killText = add_ui_text(scene, "KillText", t);
    add_caption(scene, "PointLabel", t, kPointMsg);
    result->RewardText = add_ui_text(scene, "RewardText", t);
    result->TotalRankText = add_ui_text(scene, "TotalRankText", t);
    bind_click(*add_ui_button(scene, kToLobbyButtonObject, t, kToLobbyMsg), *result,
               [](battle::RestartGame& r) { r.OnLobby(); });
    bind_click(*add_ui_button(scene, kQuitGameButtonObject, t, kQuitGameMsg), *result,
               [](battle::RestartGame& r) { r.OnQuitGame(); });
    return window;
}

}  // namespace

void build_battle_match_end(engine::Scene& scene, engine::Object& screens) {
    scene.create_object("LobbyRoute")->add_component<lobby::LobbyRouteLink>();

    engine::Transform& t = screens.transform();
    engine::Object* quit = add_panel(scene, kQuitWindowObject, t, false);
    quit->add_component<battle::QuitWindow>()->msgText =
        add_ui_text(scene, "MsgText", quit->transform());
    engine::Object* result = build_result(scene, kResultWindowObject, t);

    auto* manager = scene.create_object("QuitManager")->add_component<battle::QuitManager>();
    manager->QuitWindow = quit;
    manager->ResultWindow = result;
    engine::Button* yes = add_ui_button(scene, kYesButtonObject, quit->transform(), kYesMsg);
    click_shows(*yes, *quit, false);
    bind_click(*yes, *manager, [](battle::QuitManager& m) { m.OnExitGame(); });
    click_shows(*add_ui_button(scene, kNoButtonObject, quit->transform(), kNoMsg), *quit, false);

    // The die screen leads to a result window of its own; the match pays out once, whichever
    // window shows first.
    if (engine::Transform* die = t.find("DieImage")) {
        engine::Object* die_result = build_result(scene, kDieResultObject, *die);
        click_shows(*add_ui_button(scene, kDieResultButtonObject, *die, kConfirmMsg), *die_result);
    }
}

}  // namespace scenes
