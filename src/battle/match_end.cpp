/*
 * Ends a match on the client: the back key opens the quit window, its confirmation opens the
 * result window, and showing that window settles the match. RestartGame::on_enable() takes one
 * standing from the ranking panel, writes the texts, pays out, announces the exit, removes the own
 * unit and schedules the lobby. Stored preferences carry the silver, boosts and rating into the
 * pay-out. A program-wide scene id guards the payment, so showing the window again repeats the
 * display and the exit steps but not the pay-out.
 */
#include "battle/match_end.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "battle/battle_session_lobby.hpp"
#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/scene.hpp"
#include "protocol/packet_sender.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/state_id.hpp"
#include "record/stored_keys.hpp"
#include "world/battle_manager.hpp"
#include "world/local_player.hpp"
#include "world/ranking.hpp"

namespace battle {

namespace {

using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

// The scene whose match has been paid out. Scene ids are never reused, so a new battle
// (or the same map loaded again) pays once more.
std::uint64_t& paid_scene() {
    // Shared by all RestartGame instances rather than held in each, so a second result window in
    // the same scene finds the match already paid.
    static std::uint64_t id = 0;
    return id;
}

// The ranking panel's standing of the local player (all 0 without a panel) and its remark.
MatchResult current_standing() {
    MatchResult result;
    if (const world::RankManager* panel = world::RankManager::current.get()) {
        result.rank = panel->currentRank;
        result.total = panel->TotalRank;
        result.kills = panel->Kill;
        result.points = panel->Point;
    }
    // Worked out even without a panel: rank, kills and points of 0 then give remark 411.
    result.remark = remark_message(result.rank, result.kills, result.points);
    return result;
}

}  // namespace

int remark_message(std::int32_t rank, std::int32_t kills, std::int32_t points) {
    // The order decides between remarks: first place with five kills still gives 406, and rank 3
    // with one kill and 50 points gives 408.
    if (rank == 1)
        return 406;
    if (kills >= 2)
        return 407;
    if (points >= 50)
        return 408;
    return 411;
}

Payout match_payout(std::int32_t silver, std::int32_t rating, bool permanent_boost,
                    bool one_game_boost) {
    // Negative points are a penalty of the match's ranking, not a charge on the silver.
    const std::int32_t points = std::max(rating, 0);
    // Rounded once, then added per boost, so two boosts can differ from the full points. With 25
    // points half is 12.5, rounded to 12; both boosts give a bonus of 24, and 100 silver becomes
    // 100 + 25 + 24 = 149.
    const std::int32_t half = record::nearest(static_cast<float>(points) * 0.5f);
    std::int64_t bonus = 0;
    if (permanent_boost)
        bonus += half;
    if (one_game_boost)
        bonus += half;
    Payout p;
    p.bonus = record::clamp_to_int32(bonus);
    p.silver = record::clamp_to_int32(std::int64_t{silver} + points + bonus);
    return p;
}

std::string quit_window_text(std::int32_t dead) {
    using record::LanguageMgr;
    if (dead != 0) {
        return fmt::format("<color=#ff0000>{}</color>\n{}",
                           LanguageMgr::GetMsg(QuitWindow::kWarningMsg),
                           LanguageMgr::GetMsg(QuitWindow::kQuitMsg));
    }
    return fmt::format("<color=#00ff00>{}</color>\n\n{}", LanguageMgr::GetMsg(QuitWindow::kKeepMsg),
                       LanguageMgr::GetMsg(QuitWindow::kQuitMsg));
}

// ---- QuitManager ------------------------------------------------------------------------

void QuitManager::update() {
    if (!engine::input().get_key_down(engine::kBackKey))
        return;
    if (engine::Object* window = QuitWindow.get())
        window->set_active(true);
}

void QuitManager::OnExitGame() {
    if (engine::Object* window = ResultWindow.get())
        window->set_active(true);
}

// ---- QuitWindow -------------------------------------------------------------------------

engine::Signal<const std::string&>& QuitWindow::shown() {
    static engine::Signal<const std::string&> signal;
    return signal;
}

void QuitWindow::on_enable() {
    // The default of 1 makes a missing flag show the red warning rather than the green text.
    const std::string text = quit_window_text(SecurityPlayerPrefs::GetInt(key::dead, 1));
    engine::set_text(msgText, text);
    shown().invoke(text);
}

// ---- RestartGame ------------------------------------------------------------------------

engine::Signal<const MatchResult&>& RestartGame::shown() {
    static engine::Signal<const MatchResult&> signal;
    return signal;
}

void RestartGame::RandMsg() {
    const MatchResult standing = current_standing();
    engine::set_text(RandMsgText, record::LanguageMgr::GetMsg(standing.remark));
}

void RestartGame::on_enable() {
    // This one snapshot feeds the texts, the pay-out and the signal, so they agree with each other
    // even if the panel changes meanwhile.
    MatchResult result = current_standing();
    engine::set_text(RandMsgText, record::LanguageMgr::GetMsg(result.remark));
    engine::set_text(IDText, SecurityPlayerPrefs::GetString(key::ID, "???"));
    engine::set_text(RankText,
                     fmt::format("{} #{}", record::LanguageMgr::GetMsg(kRankMsg), result.rank));
    engine::set_text(killText,
                     fmt::format("{} {}", record::LanguageMgr::GetMsg(kKillMsg), result.kills));
    engine::set_text(RewardText, fmt::format(" {}", result.points));
    engine::set_text(TotalRankText,
                     fmt::format("<color=yellow>#{}</color>/{}", result.rank, result.total));

    // Must follow the writing of RewardText, because the pay-out appends to the text found there:
    // " 50" with a bonus of 25 becomes " 50+25".
    pay_out(result);

    protocol::CPacketSender::EXIT_GAME_REQ_SEND();
    if (world::BattleManager* registry = world::BattleManager::current.get()) {
        if (const world::LocalPlayer* me = registry->myPlayer.get())
            registry->DeleteUser(me->GetSN(), true);
    }
    // Showing the window again restarts the 160 seconds; without the cancel the earlier timer
    // could still cut the new showing short.
    cancel_invoke("OnLobby");
    invoke("OnLobby", kLobbyDelay, [this] { OnLobby(); });
    // Comes last so that listeners receive the result with the pay-out fields filled in.
    shown().invoke(result);
}

void RestartGame::pay_out(MatchResult& result) {
    const engine::Scene* scene = object().scene();
    // The component's own scene identifies the match; the active scene is used only when the
    // object belongs to none.
    const std::uint64_t scene_id = scene != nullptr ? scene->id() : engine::active_scene().id();
    const std::int32_t silver = SecurityPlayerPrefs::GetInt(key::Iron, 0);
    // Both amounts are set before the early return, so a showing that pays nothing reports
    // unchanged silver instead of 0.
    result.silver_before = silver;
    result.silver_after = silver;
    if (paid_scene() == scene_id)
        return;
    // Marked before the silver is written, so a refused write also counts as this scene's one
    // attempt and later showings do not try again.
    paid_scene() = scene_id;
    Reward = true;
    result.paid = true;

    const std::int32_t rating = SecurityPlayerPrefs::GetInt(key::ClashRating, 0);
    const bool one_game = SecurityPlayerPrefs::GetInt(key::apIronEx, 0) == 1;
    const Payout payout =
        match_payout(silver, rating, SecurityPlayerPrefs::GetInt(key::apIron, 0) == 1, one_game);
    if (record::SaveDataSc::SetInt(key::Iron, payout.silver)) {
        // The one-game boost is used up only by a pay-out that was made.
        if (one_game)
            SecurityPlayerPrefs::SetInt(key::apIronEx, 0);
        if (payout.bonus >= 1) {
            if (engine::Text* text = RewardText.get())
                text->set_text(fmt::format("{}+{}", text->text(), payout.bonus));
        }
        result.silver_after = payout.silver;
        result.bonus = payout.bonus;
    } else {
        result.refused = true;
        // Read again rather than reusing `silver`, since a refusal can come with a reset of the
        // stored progress.
        result.silver_after = SecurityPlayerPrefs::GetInt(key::Iron, 0);
    }
    // The rank server's report of this match goes out whether or not the silver was paid.
    SecurityPlayerPrefs::SetInt(key::Kills, result.kills);
    // The rating is stored as it was read, negative values included, although the silver counted
    // those as 0. ClashRating is cleared only after its value has been used for both, so its
    // points do not carry into the next match.
    record::SaveDataSc::SetInt(key::Rating, rating);
    SecurityPlayerPrefs::SetInt(key::ClashRating, 0);
    SecurityPlayerPrefs::Save();
}

void RestartGame::OnLobby() {
    lobby_route()();
}

void RestartGame::OnQuitGame() {
    engine::app().quit();
}

}  // namespace battle
