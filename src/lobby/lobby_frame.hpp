#pragma once
// The lobby's frame and its small windows:
//
// * LobbyManager: the silver and gold counters, the death notice (decided once, when the
//   lobby starts) and the quit confirmation on the back key.
// * LobbyMsg: the one message popup through which the lobby's messages reach the player,
//   and the delayed quit of a banned account.
// * LobbyStatePrint: the status panel with level, experience, weekly rank and name.
// * ResenWindow: the level restore, which spares a dead character the death penalty for as
//   much gold as its level.
// * NickSetting: the name entry. WebPageMove: the two social page buttons.
// * MyRankInfo and Mapconnect: lobby components without behaviour.
//
// Windows read the stored values each time they are shown or started. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace lobby {

// Message `number` in the lobby's popup (nothing while the lobby has none).
void show_message(int number);
// Redraws the lobby's currency counters (nothing while the lobby has none).
void refresh_counters();

class LobbyManager : public engine::Component {
  public:
    static engine::Ref<LobbyManager> current;

    engine::Ref<engine::Text> IronText;
    engine::Ref<engine::Text> GoldText;
    engine::Ref<engine::Object> DeadWindow;
    engine::Ref<engine::Object> QuitBtn;

    void awake() override;
    void start() override;
    void update() override;

    // Draws the stored silver and gold.
    void RefreshUI();
    void ExitGame();

    // Each redraw of the counters, for a front end.
    static engine::Signal<>& refreshed();
};

class LobbyMsg : public engine::Component {
  public:
    static engine::Ref<LobbyMsg> current;
    static constexpr float kQuitDelay = 2.0f;

    engine::Ref<engine::Text> msgtex;
    engine::Ref<engine::Object> Msgbtn;

    void awake() override;
    // Shows the popup with `msg`; a later call replaces the text of a popup still open.
    void OnTextMsg(std::string_view msg);
    // Quits the application 2 seconds later.
    void GameFailed();

    // Each popup text, for a front end.
    static engine::Signal<const std::string&>& shown();
};

class LobbyStatePrint : public engine::Component {
  public:
    static constexpr int kRankMsg = 4;
    static constexpr int kRankSuffixMsg = 10;
    static constexpr int kUnregisteredMsg = 227;

    engine::Ref<engine::Text> LevelText;
    engine::Ref<engine::Text> RankText;
    engine::Ref<engine::Text> ExpText;
    engine::Ref<engine::Text> IDText;
    engine::Ref<engine::Slider> ExpSlider;

    void start() override { OnRefresh(); }
    // Redraws the whole panel.
    void OnRefresh();
    // Redraws the rank line.
    void RankUpdate();
    // The experience a level needs: the battle's own curve.
    static std::int32_t GetMaxExp(std::int32_t iLevel);
};

class ResenWindow : public engine::Component {
  public:
    static constexpr int kNotEnoughGoldMsg = 201;
    static constexpr int kRestoredMsg = 204;

    engine::Ref<engine::Text> leveltext;
    engine::Ref<engine::Text> BtnPricetext;

    // Each showing: the level the penalty would leave and the price; at level 1 (or a
    // stored level below it) the window closes at once.
    void on_enable() override;
    // Pays the level in gold and clears the dead flag.
    void OnClickResen();
};

class NickSetting : public engine::Component {
  public:
    engine::Ref<engine::InputField> myInput;

    void start() override;
    // Stores "ID" as typed and saves.
    void OnSetNick(std::string_view name);
};

class WebPageMove : public engine::Component {
  public:
    // The social page links (settings links.social_first and links.social_second).
    void GotoTwitterPage();
    void GotoFaceBookPage();
};

class MyRankInfo : public engine::Component {
  public:
    engine::Ref<engine::Text> Name;
    engine::Ref<engine::Text> SDW;
    engine::Ref<engine::Text> MSG;
    engine::Ref<engine::Text> Mmr;
    engine::Ref<engine::Image> LogoImage;

    void OnUpdateData() {}
    void SetTab(int /*Type*/) {}
};

class Mapconnect : public engine::Component {};

}  // namespace lobby
