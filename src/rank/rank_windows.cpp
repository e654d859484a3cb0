#include "rank/rank_windows.hpp"

#include <fmt/format.h>

#include "engine/settings.hpp"
#include "lobby/lobby_frame.hpp"
#include "rank/rank_title.hpp"
#include "record/secure_store.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace rank {

namespace key = record::StoredKey;

namespace {

using engine::set_text;

void show(const engine::Ref<engine::Object>& o, bool active) {
    if (engine::Object* object = o.get())
        object->set_active(active);
}

// The row at `index`, or nullptr when the array has none there.
RankContantUI* row_at(const std::vector<engine::Ref<RankContantUI>>& rows, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size())
        return nullptr;
    return rows[static_cast<std::size_t>(index)].get();
}

void fill(const std::vector<engine::Ref<RankContantUI>>& rows, std::int32_t index,
          std::int32_t rank, std::string_view name, std::int32_t rating, std::int32_t kills,
          std::int32_t playcount, std::int32_t level) {
    RankContantUI* row = row_at(rows, index);
    if (row == nullptr)
        return;
    row->SetRankContant(rank, name, rating, kills, playcount, level);
    row->object().set_active(true);
}

void hide_rows(const std::vector<engine::Ref<RankContantUI>>& rows) {
    for (const auto& r : rows) {
        if (RankContantUI* row = r.get())
            row->object().set_active(false);
    }
}

}  // namespace

// ---- RankContantUI ----------------------------------------------------------------------

std::string RankContantUI::kd_text(std::int32_t kill, std::int32_t Playcount) {
    if (Playcount == 0)
        return "0.00";
    return fmt::format("{:.2f}", static_cast<float>(kill) / static_cast<float>(Playcount));
}

void RankContantUI::SetRankContant(std::int32_t Rank, std::string_view name, std::int32_t Rating,
                                   std::int32_t kill, std::int32_t Playcount, std::int32_t Level) {
    set_text(RankText, std::to_string(Rank));
    set_text(NameText, name);
    set_text(RatingText, std::to_string(Rating));
    set_text(KillsText, std::to_string(kill));
    set_text(KDText, kd_text(kill, Playcount));
    set_text(LevelText, std::to_string(Level));
}

// ---- LobbyRankWindow --------------------------------------------------------------------

void LobbyRankWindow::on_enable() {
    show(BtnMenu, true);
    show(RankMenu, false);
    show(CodeMenu, false);
    show(NearRankMenu, false);
    show(PresentMenu, false);
    show(CouPonMenu, false);
}

void LobbyRankWindow::SetRankActive() {
    CRankTitle* session = CRankTitle::current.get();
    if (session == nullptr)
        return;
    session->SEND_RANK_LIST_REQ();
    show(RankMenu, true);
}

void LobbyRankWindow::SetNearRankActive() {
    CRankTitle* session = CRankTitle::current.get();
    if (session == nullptr)
        return;
    session->SEND_RANK_NEAR_LIST_REQ();
    show(NearRankMenu, true);
}

void LobbyRankWindow::ClearRank() {
    hide_rows(UiArray);
}

void LobbyRankWindow::ClearNearRank() {
    hide_rows(NearUiArray);
}

void LobbyRankWindow::SetMyPlayer(std::int32_t Rank, std::string_view name, std::int32_t Rating,
                                  std::int32_t Kill, std::int32_t playcount, std::int32_t level) {
    fill(UiArray, 0, Rank, name, Rating, Kill, playcount, level);
}

void LobbyRankWindow::SetOther(std::int32_t index, std::string_view name, std::int32_t Rating,
                               std::int32_t Kill, std::int32_t playcount, std::int32_t level) {
    fill(UiArray, index, index, name, Rating, Kill, playcount, level);
}

void LobbyRankWindow::NearSetMyPlayer(std::int32_t Rank, std::string_view name, std::int32_t Rating,
                                      std::int32_t Kill, std::int32_t playcount,
                                      std::int32_t level) {
    fill(NearUiArray, 0, Rank, name, Rating, Kill, playcount, level);
}

void LobbyRankWindow::NearSetOther(std::int32_t index, std::string_view name, std::int32_t Rating,
                                   std::int32_t Kill, std::int32_t playcount, std::int32_t level,
                                   std::int32_t myrank) {
    fill(NearUiArray, index, myrank, name, Rating, Kill, playcount, level);
}

// ---- ServerCodeWindow -------------------------------------------------------------------

void ServerCodeWindow::on_enable() {
    show(BtnMenu, true);
    show(SaveMenu, false);
    show(LoadMenu, false);
    show(CodePrintMenu, false);
}

void ServerCodeWindow::SaveCode() {
    if (CRankTitle* session = CRankTitle::current.get())
        session->SaveFile();
}

void ServerCodeWindow::LoadCode() {
    CRankTitle* session = CRankTitle::current.get();
    if (session == nullptr)
        return;
    const engine::InputField* field = inputCodeText.get();
    const auto code = field != nullptr ? record::parse_int32(field->text()) : std::nullopt;
    if (!code) {
        lobby::show_message(kCodeNotCorrectMsg);
        return;
    }
    session->LoadFile(*code);
}

// ---- CouponWin --------------------------------------------------------------------------

void CouponWin::start() {
    fill_codes();
}

void CouponWin::fill_codes() {
    CodeList = record::CouponCodes::from_secrets(engine::secrets()).value_or(record::CouponCodes{});
    filled_ = true;
}

bool CouponWin::CheckString() {
    if (!filled_)
        fill_codes();
    const engine::InputField* field = inputf.get();
    return field != nullptr && CodeList.accepts(field->text());
}

void CouponWin::SendSuc() {
    CRankTitle* session = CRankTitle::current.get();
    if (session == nullptr)
        return;
    if (record::SecurityPlayerPrefs::GetInt(key::CouponS, 0) != 0) {
        lobby::show_message(kAlreadyUsedMsg);
        return;
    }
    if (!CheckString()) {
        lobby::show_message(kNotCorrectMsg);
        return;
    }
    lobby::show_message(kWaitingMsg);
    session->CouponComplate();
}

}  // namespace rank
