// What each rank-server reply changes. Every reply arrives parsed and checked whole, and only
// while a request of its id was outstanding (rank_title.cpp).

#include <fmt/format.h>

#include <string_view>
#include <utility>

#include "engine/app.hpp"
#include "rank/rank_title.hpp"
#include "rank/rank_windows.hpp"
#include "rank/sums.hpp"
#include "record/save_data_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace rank {

using GameServer::PROTOCOL;
using record::SaveDataSc;
using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

namespace {

// The progress reset of the character sheet; the store's own reset when the scene has no
// sheet.
void reset_progress() {
    if (record::SaveDataMgr* sheet = record::SaveDataMgr::current.get())
        sheet->UserReset();
    else
        SaveDataSc::UserReset();
}

// Adds `amount` to a progress value through the guarded write; false when it was refused.
bool add_progress(std::string_view name, std::int32_t amount) {
    return SaveDataSc::SetInt(name, saturating_sum(SecurityPlayerPrefs::GetInt(name, 0), amount));
}

}  // namespace

void CRankTitle::refresh_lobby() {
    lobby::refresh_counters();
    if (lobby::LobbyStatePrint* panel = RankState.get())
        panel->OnRefresh();
}

void CRankTitle::apply(const SnReply& r) {
    // A serial number is given once: a player who has one keeps it.
    if (SecurityPlayerPrefs::GetInt(key::SN, 0) != 0) {
        events.reply_dropped.invoke(GameServer::id(PROTOCOL::FIRST_SN_REQ));
        return;
    }
    SecurityPlayerPrefs::SetInt(key::SN, r.sn);
    SecurityPlayerPrefs::Save();
}

void CRankTitle::apply(const CodeReply& r) {
    if (engine::Text* text = RecvCode.get())
        text->set_text(std::to_string(r.code));
    reset_progress();
    refresh_lobby();
    events.device_code.invoke(r.code);
}

void CRankTitle::apply(const LoadReply& r) {
    if (!r.character) {
        popup(kLoadFailedText);
        return;
    }
    const LoadedCharacter& c = *r.character;
    const std::int32_t level = c.lv <= 1 ? 1 : c.lv;
    const std::pair<std::string_view, std::int32_t> writes[] = {
        {key::LV, level},
        {key::STR, 1},
        {key::INT, 1},
        {key::DEX, 1},
        {key::HEA, 1},
        {key::MAN, 1},
        {key::LUK, 1},
        {key::Iron, c.iron},
        {key::Gold, c.gold},
        {key::POINT, level - 1},
        {key::TrophyPoint, c.trophy_point},
        {key::SkinIndex, c.skin_index},
        {key::Equipskin, 0},
        {key::PSTR, c.pstr},
        {key::PHEA, c.phea},
        {key::PMAN, c.pman},
        {key::PLUK, c.pluk},
        {key::WSTR, c.wstr},
        {key::WHEA, c.whea},
        {key::WMAN, c.wman},
        {key::WLUK, c.wluk},
    };
    for (const auto& [name, value] : writes) {
        if (!SaveDataSc::SetInt(name, value)) {
            // The progress was reset: none of the loaded character is handed over.
            SecurityPlayerPrefs::Save();
            refresh_lobby();
            popup(kLoadFailedText);
            return;
        }
    }
    SecurityPlayerPrefs::SetInt(key::SN, c.sn);
    SecurityPlayerPrefs::Save();
    lobby::refresh_counters();
    popup(kLoadDoneText);
    if (lobby::LobbyStatePrint* panel = RankState.get())
        panel->OnRefresh();
}

void CRankTitle::apply(const ListReply& r) {
    LobbyRankWindow* window = RankLobbyWin.get();
    if (window == nullptr)
        return;
    if (r.id == PROTOCOL::RANK_LIST_REQ) {
        window->ClearRank();
        if (r.own) {
            const RankRow& me = r.own->row;
            window->SetMyPlayer(r.own->index + 1, me.name, me.rating, me.kills, me.playcount,
                                me.level);
        }
        std::int32_t index = 1;
        for (const RankRow& row : r.rows)
            window->SetOther(index++, row.name, row.rating, row.kills, row.playcount, row.level);
    } else {
        window->ClearNearRank();
        std::int32_t m = 0;
        if (r.own) {
            const RankRow& me = r.own->row;
            m = r.own->index;
            window->NearSetMyPlayer(m + 1, me.name, me.rating, me.kills, me.playcount, me.level);
        }
        // The rows are the players above the own one, nearest last.
        std::int32_t shown = m > 10 ? m : 10;
        std::int32_t index = 1;
        for (const RankRow& row : r.rows) {
            window->NearSetOther(index++, row.name, row.rating, row.kills, row.playcount, row.level,
                                 shown);
            shown -= 1;
        }
    }
    events.list_drawn.invoke(r.id);
}

void CRankTitle::apply(const RewardReply& r) {
    if (!r.reward) {
        popup(kNoRewardText);
        return;
    }
    const WeeklyReward& w = *r.reward;
    // The experience goes onto the stored experience without a level-up; the next gain in
    // battle carries it over.
    if (!add_progress(key::EXP, w.exp) || !add_progress(key::Gold, w.gold)) {
        SecurityPlayerPrefs::Save();
        refresh_lobby();
        return;
    }
    popup(fmt::format("RANK : {}\nEXP +{}\nGold +{}", w.rank, w.exp, w.gold));
    SecurityPlayerPrefs::Save();
    lobby::refresh_counters();
}

void CRankTitle::apply(const MyRankReply& r) {
    const std::int32_t rank = r.index < 0 ? 0 : r.index + 1;
    SecurityPlayerPrefs::SetInt(key::MyRank, rank);
    SecurityPlayerPrefs::Save();
    if (lobby::LobbyStatePrint* panel = RankState.get())
        panel->RankUpdate();
    events.rank_stored.invoke(rank);
}

void CRankTitle::apply(const BanReply&) {
    reset_progress();
    refresh_lobby();
    popup(kBannedText);
    if (lobby::LobbyMsg* messages = lobby::LobbyMsg::current.get())
        messages->GameFailed();
    else
        invoke("GameFailed", lobby::LobbyMsg::kQuitDelay, [] { engine::app().quit(); });
}

void CRankTitle::apply(const CouponReply& r) {
    // The coupon is received once per device.
    if (SecurityPlayerPrefs::GetInt(key::CouponS, 0) != 0) {
        events.reply_dropped.invoke(GameServer::id(PROTOCOL::COUPON_REQ));
        return;
    }
    if (!r.ok) {
        popup(kCouponUsedText);
        return;
    }
    if (!add_progress(key::Gold, kCouponGold)) {
        SecurityPlayerPrefs::Save();
        refresh_lobby();
        return;
    }
    SecurityPlayerPrefs::SetInt(key::CouponS, 1);
    popup(kCouponDoneText);
    SecurityPlayerPrefs::Save();
    lobby::refresh_counters();
}

}  // namespace rank
