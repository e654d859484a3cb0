#pragma once
// The end of a match, three components of the battle scene:
//
// * QuitManager opens the quit window when the back key goes down, and the result window on
//   the quit window's confirmation.
// * QuitWindow tells the player, each time it is shown, whether quitting now costs levels
//   (the stored low-health flag "dead").
// * RestartGame is the result screen: each time it is shown it writes the player's rank,
//   kills and points with a remark, tells the battle server that the player leaves, removes
//   the player's own unit and returns to the lobby through the start routing 160 seconds
//   later. The match's points are paid out as silver (with the permanent and one-game
//   boosts), and the kills and the rating stored for the rank server's report, once per
//   battle scene however many result windows the scene holds and however often they show.
//
// What a player would see is also published for a front end without a screen (the signals
// below). Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace battle {

// The result screen's remark on a standing: 406 for the first place, else 407 for two kills
// or more, else 408 for 50 points or more, else 411.
int remark_message(std::int32_t rank, std::int32_t kills, std::int32_t points);

// The silver a match pays: its points (nothing for negative points), plus half of them
// (rounded, halves to even) for each boost that is on; added in 64 bits and held inside the
// int32 range.
struct Payout {
    std::int32_t bonus = 0;
    std::int32_t silver = 0;  // silver after the pay-out
};
Payout match_payout(std::int32_t silver, std::int32_t rating, bool permanent_boost,
                    bool one_game_boost);

// The quit window's text by the stored flag "dead" (absent counts as set).
std::string quit_window_text(std::int32_t dead);

// What one showing of the result screen shows, and what its pay-out did.
struct MatchResult {
    std::int32_t rank = 0;
    std::int32_t total = 0;
    std::int32_t kills = 0;
    std::int32_t points = 0;
    int remark = 0;
    // This showing paid the match out; a later one of the same battle shows without paying.
    bool paid = false;
    // The silver write was refused (the save checksum reset the progress): nothing added.
    bool refused = false;
    std::int32_t silver_before = 0;
    std::int32_t silver_after = 0;
    std::int32_t bonus = 0;
};

class QuitManager : public engine::Component {
  public:
    // Scene data.
    engine::Ref<engine::Object> QuitWindow;
    engine::Ref<engine::Object> ResultWindow;

    void update() override;
    // Shows the result window (the quit window's confirmation).
    void OnExitGame();
};

class QuitWindow : public engine::Component {
  public:
    static constexpr int kWarningMsg = 443;
    static constexpr int kKeepMsg = 441;
    static constexpr int kQuitMsg = 442;

    engine::Ref<engine::Text> msgText;

    void on_enable() override;

    // Each showing's text, for a front end.
    static engine::Signal<const std::string&>& shown();
};

class RestartGame : public engine::Component {
  public:
    static constexpr float kLobbyDelay = 160.0f;
    static constexpr int kRankMsg = 4;
    static constexpr int kKillMsg = 412;

    engine::Ref<engine::Text> IDText;
    engine::Ref<engine::Text> RandMsgText;
    engine::Ref<engine::Text> RankText;
    engine::Ref<engine::Text> killText;
    engine::Ref<engine::Text> RewardText;
    engine::Ref<engine::Text> TotalRankText;
    // This screen paid the match out.
    bool Reward = false;

    // Each showing of the result window.
    void on_enable() override;
    // Back to the lobby through the start routing.
    void OnLobby();
    void OnQuitGame();
    // Sets the remark from the ranking panel's standing.
    void RandMsg();

    // Each showing, for a front end.
    static engine::Signal<const MatchResult&>& shown();

  private:
    // Pays the match out unless its scene has been paid already; fills in what it did.
    void pay_out(MatchResult& result);
};

}  // namespace battle
