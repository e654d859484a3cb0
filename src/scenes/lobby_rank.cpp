// The lobby's rank session and the rank tab: the ranking window with the weekly top list,
// the list around the player, the weekly reward, the device code and the coupon.

#include "scenes/lobby_rank.hpp"

#include <string>

#include "engine/ui.hpp"
#include "lobby/lobby_frame.hpp"
#include "rank/rank_title.hpp"
#include "rank/rank_windows.hpp"
#include "rank/save_server_net.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_parts.hpp"

namespace scenes {

namespace {

// Captions (message numbers).
constexpr int kCouponMsg = 11;
// Shown under both the top list and the list around the player.
constexpr int kResetNoteMsg = 13;
constexpr int kTopMsg = 14;
constexpr int kNearMsg = 16;
constexpr int kRewardMsg = 18;
constexpr int kMoveDeviceMsg = 20;
constexpr int kEnterCouponMsg = 22;
constexpr int kUseCouponMsg = 24;
constexpr int kRewardNoteMsg = 25;
constexpr int kReceiveRewardMsg = 32;
constexpr int kSaveMsg = 34;
constexpr int kReceiveCodeMsg = 35;
constexpr int kLoadMsg = 36;
constexpr int kCodeQuestionMsg = 38;
constexpr int kCodeWarningMsg = 39;
constexpr int kRememberMsg = 42;
constexpr int kEnterCodeMsg = 44;
constexpr int kLoadCodeMsg = 181;
// The reward table: 183 to 197, three lines per place.
constexpr int kFirstRewardLineMsg = 183;
// Inclusive: 15 lines, which at three per place covers five places. The reward menu loops over the
// whole range, so the numbers must stay without gaps.
constexpr int kLastRewardLineMsg = 197;

// Builds one line of a ranking list, hidden at first, and hands its six texts to the row
// component. The index counts from 0 and serves only to name the object.
rank::RankContantUI* build_row(engine::Scene& scene, engine::Transform& parent, std::size_t i) {
    engine::Object* o = add_panel(scene, "Row" + std::to_string(i), parent, false);
    auto* row = o->add_component<rank::RankContantUI>();
    engine::Transform& t = o->transform();
    row->RankText = add_ui_text(scene, "Rank", t);
    row->NameText = add_ui_text(scene, "Name", t);
    row->RatingText = add_ui_text(scene, "Rating", t);
    row->KillsText = add_ui_text(scene, "Kills", t);
    row->KDText = add_ui_text(scene, "KD", t);
    row->LevelText = add_ui_text(scene, "Level", t);
    return row;
}

// Builds a hidden list panel and appends its kRankRows rows to `rows`, the window's own array, in
// display order. The array is not cleared first, so it should come in empty. Both lists use the
// same row names, so a row is unique only within its menu.
engine::Object* build_list(engine::Scene& scene, engine::Transform& parent, std::string_view name,
                           int caption, std::vector<engine::Ref<rank::RankContantUI>>& rows) {
    engine::Object* menu = add_panel(scene, name, parent, false);
    add_caption(scene, "Title", menu->transform(), caption);
    add_caption(scene, "Note", menu->transform(), kResetNoteMsg);
    for (std::size_t i = 0; i < kRankRows; ++i)
        rows.emplace_back(build_row(scene, menu->transform(), i));
    return menu;
}

// Builds the device code menu: a button panel that is shown with the menu, and three hidden panels
// for asking, printing the code and entering one. The session is passed in because it, not the
// window, holds the text for the issued code.
engine::Object* build_code_menu(engine::Scene& scene, engine::Transform& parent,
                                rank::CRankTitle& session) {
    engine::Object* menu = add_panel(scene, "CodeMenu", parent, false);
    engine::Transform& t = menu->transform();
    add_caption(scene, "Title", t, kMoveDeviceMsg);
    auto* window = menu->add_component<rank::ServerCodeWindow>();
    engine::Object* buttons = add_panel(scene, "CodeButtons", t);
    window->BtnMenu = buttons;

    engine::Object* save = add_panel(scene, "SaveMenu", t, false);
    window->SaveMenu = save;
    add_caption(scene, "Question", save->transform(), kCodeQuestionMsg);
    add_caption(scene, "Warning", save->transform(), kCodeWarningMsg);
    engine::Object* printed = add_panel(scene, "CodePrintMenu", t, false);
    window->CodePrintMenu = printed;
    add_caption(scene, "Remember", printed->transform(), kRememberMsg);
    // Goes to the session, although the text lies in this menu's print panel.
    session.RecvCode = add_ui_text(scene, "Code", printed->transform());
    engine::Button* issue =
        add_ui_button(scene, kSaveCodeButtonObject, save->transform(), kReceiveCodeMsg);
    // This button has two click actions: one asks the window for a code, the other opens the print
    // panel. The panel opens without waiting for the outcome of SaveCode().
    bind_click(*issue, *window, [](rank::ServerCodeWindow& w) { w.SaveCode(); });
    click_shows(*issue, *printed);

    engine::Object* load = add_panel(scene, "LoadMenu", t, false);
    window->LoadMenu = load;
    add_caption(scene, "Enter", load->transform(), kEnterCodeMsg);
    // LoadCode() takes no argument, so the window keeps the input field itself.
    window->inputCodeText = add_ui_input(scene, kCodeInputObject, load->transform());
    bind_click(*add_ui_button(scene, kLoadCodeButtonObject, load->transform(), kLoadCodeMsg),
               *window, [](rank::ServerCodeWindow& w) { w.LoadCode(); });

    // Wired last, since the two buttons need the panels they open.
    click_shows(*add_ui_button(scene, "SaveMenuButton", buttons->transform(), kSaveMsg), *save);
    click_shows(*add_ui_button(scene, "LoadMenuButton", buttons->transform(), kLoadMsg), *load);
    return menu;
}

// Builds the hidden coupon menu. The component keeps the input field, as the button's SendSuc()
// passes no text along.
engine::Object* build_coupon_menu(engine::Scene& scene, engine::Transform& parent) {
    engine::Object* menu = add_panel(scene, "CouponMenu", parent, false);
    engine::Transform& t = menu->transform();
    add_caption(scene, "Title", t, kCouponMsg);
    add_caption(scene, "Enter", t, kEnterCouponMsg);
    auto* coupon = menu->add_component<rank::CouponWin>();
    coupon->inputf = add_ui_input(scene, kCouponInputObject, t);
    bind_click(*add_ui_button(scene, kCouponButtonObject, t, kUseCouponMsg), *coupon,
               [](rank::CouponWin& c) { c.SendSuc(); });
    return menu;
}

// Builds the hidden weekly reward menu. It has no window component of its own: its button sends
// the request straight through the session.
engine::Object* build_reward_menu(engine::Scene& scene, engine::Transform& parent,
                                  rank::CRankTitle& session) {
    engine::Object* menu = add_panel(scene, "PresentMenu", parent, false);
    engine::Transform& t = menu->transform();
    add_caption(scene, "Title", t, kRewardMsg);
    add_caption(scene, "Note", t, kRewardNoteMsg);
    // The message number is also part of the object's name, from Line183 to Line197.
    for (int m = kFirstRewardLineMsg; m <= kLastRewardLineMsg; ++m)
        add_caption(scene, "Line" + std::to_string(m), t, m);
    bind_click(*add_ui_button(scene, kRewardButtonObject, t, kReceiveRewardMsg), session,
               [](rank::CRankTitle& s) { s.SEND_REWARD_REQ(); });
    return menu;
}

}  // namespace

// Creates the session and the save connection as objects of the scene itself and puts only the
// window under `panel`. The menus are made before the buttons that open them, and the session
// before the menus that use it.
void build_lobby_rank(engine::Scene& scene, engine::Object& panel) {
    engine::Object* session_object = scene.create_object(kRankSessionObject);
    auto* session = session_object->add_component<rank::CRankTitle>();
    // Searches every root object, inactive children included, for the lobby's state print, so that
    // one has to exist already. If several roots have one, the last wins; if none has, RankState
    // is left as it was. The inner `panel` hides the parameter only within the if.
    for (engine::Object* root : scene.root_objects()) {
        if (auto* panel = root->get_component_in_children<lobby::LobbyStatePrint>(true))
            session->RankState = panel;
    }
    scene.create_object("CSaveServerNet")->add_component<rank::CSaveServerNet>();

    engine::Object* window_object = add_panel(scene, kRankWindowObject, panel.transform());
    auto* window = window_object->add_component<rank::LobbyRankWindow>();
    // Session and window are separate objects, so the session needs this link to reach the window.
    session->RankLobbyWin = window;
    engine::Transform& t = window_object->transform();

    // Created ahead of the menus but filled after them, because three of its buttons need a
    // finished menu to open.
    engine::Object* buttons = add_panel(scene, "RankButtons", t);
    window->BtnMenu = buttons;
    // The window's array is filled in place by the call, while the returned panel becomes the menu
    // to show.
    window->RankMenu = build_list(scene, t, "RankMenu", kTopMsg, window->UiArray);
    window->NearRankMenu = build_list(scene, t, "NearRankMenu", kNearMsg, window->NearUiArray);
    window->PresentMenu = build_reward_menu(scene, t, *session);
    window->CodeMenu = build_code_menu(scene, t, *session);
    window->CouPonMenu = build_coupon_menu(scene, t);

    engine::Transform& b = buttons->transform();
    // The two lists open through methods of the window, whereas the reward, code and coupon
    // buttons below simply show their panel.
    bind_click(*add_ui_button(scene, kTopListButtonObject, b, kTopMsg), *window,
               [](rank::LobbyRankWindow& w) { w.SetRankActive(); });
    bind_click(*add_ui_button(scene, kNearListButtonObject, b, kNearMsg), *window,
               [](rank::LobbyRankWindow& w) { w.SetNearRankActive(); });
    click_shows(*add_ui_button(scene, kRewardMenuButtonObject, b, kRewardMsg),
                *window->PresentMenu.get());
    click_shows(*add_ui_button(scene, kCodeMenuButtonObject, b, kMoveDeviceMsg),
                *window->CodeMenu.get());
    click_shows(*add_ui_button(scene, kCouponMenuButtonObject, b, kCouponMsg),
                *window->CouPonMenu.get());
}

}  // namespace scenes
