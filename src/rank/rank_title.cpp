#include "rank/rank_title.hpp"

#include <fmt/format.h>

#include "engine/current.hpp"
#include "engine/log.hpp"
#include "rank/after_connect.hpp"
#include "rank/requests.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"

namespace rank {

using GameServer::PROTOCOL;
using record::SaveDataSc;
using record::SecurityPlayerPrefs;
namespace key = record::StoredKey;

engine::Ref<CRankTitle> CRankTitle::current;

void CRankTitle::awake() {
    engine::claim_current(current, this, engine::LogLevel::info, "NotSingle CRankTitle");
}

void CRankTitle::on_enable() {
    network_manager_ = object().add_component<Kestrel::CNetworkManager>();
    session_state_.state = USER_STATE::NOT_CONNECTED;
    enter();
}

void CRankTitle::on_disable() {
    if (Kestrel::CNetworkManager* manager = network_manager_.get())
        manager->Disconnect();
}

void CRankTitle::enter() {
    stop_routine("after_connected");
    Kestrel::CNetworkManager* manager = network_manager_.get();
    if (manager == nullptr)
        return;
    manager->message_receiver = engine::Ref<Kestrel::NetParTitle>(this);
    if (manager->is_connected()) {
        on_connected();
        return;
    }
    session_state_.state = USER_STATE::CONNECTED;
    manager->connectRankServer();
}

void CRankTitle::OnDisConnectServer() {
    if (Kestrel::CNetworkManager* manager = network_manager_.get())
        manager->Disconnect();
}

void CRankTitle::reconnect() {
    if (Kestrel::CNetworkManager* manager = network_manager_.get())
        manager->connectRankServer();
}

void CRankTitle::on_connected() {
    session_state_.state = USER_STATE::CONNECTED;
    if (engine::Object* image = LoadingImage.get())
        image->set_active(true);
    start_routine("after_connected", session_state_.after_connect_step());
    SEND_END_GAME_REQ();
    if (SecurityPlayerPrefs::GetInt(key::SN, 0) == 0)
        send(first_sn_request());
    invoke("SEND_MY_RANK_REQ", kMyRankDelay, [this] { SEND_MY_RANK_REQ(); });
}

void CRankTitle::popup(std::string_view text) {
    if (lobby::LobbyMsg* messages = lobby::LobbyMsg::current.get())
        messages->OnTextMsg(text);
}

std::uint32_t CRankTitle::outstanding(PROTOCOL id) const {
    const auto i = static_cast<std::size_t>(GameServer::id(id));
    return i < outstanding_.size() ? outstanding_[i] : 0;
}

bool CRankTitle::send(Kestrel::PooledPacket&& packet) {
    Kestrel::PooledPacket p = std::move(packet);
    Kestrel::CNetworkManager* manager = network_manager_.get();
    if (manager == nullptr || !p)
        return false;
    const std::int16_t id = p->protocol_id();
    if (!manager->send(std::move(p)))
        return false;
    // The match report has no reply.
    if (id != GameServer::id(PROTOCOL::END_GAME_REQ) && id >= 0 &&
        static_cast<std::size_t>(id) < outstanding_.size())
        ++outstanding_[static_cast<std::size_t>(id)];
    return true;
}

bool CRankTitle::take_outstanding(std::int16_t id) {
    if (id < 0 || static_cast<std::size_t>(id) >= outstanding_.size())
        return false;
    std::uint32_t& count = outstanding_[static_cast<std::size_t>(id)];
    if (count == 0)
        return false;
    --count;
    return true;
}

void CRankTitle::SEND_END_GAME_REQ() {
    const std::int32_t sn = SecurityPlayerPrefs::GetInt(key::SN, 0);
    if (sn == 0)
        return;
    const std::int32_t rating = SecurityPlayerPrefs::GetInt(key::Rating, 0);
    if (rating == 0)
        return;
    MatchReport report;
    report.sn = sn;
    report.name = SecurityPlayerPrefs::GetString(key::ID, "???");
    report.rating = rating;
    report.kills = SecurityPlayerPrefs::GetInt(key::Kills, 0);
    report.level = SecurityPlayerPrefs::GetInt(key::LV, 1);
    report.gold = SecurityPlayerPrefs::GetInt(key::Gold, 0);
    report.iron = SecurityPlayerPrefs::GetInt(key::Iron, 0);
    // A report that did not go out stays stored for the next connection.
    if (send(end_game_request(report)))
        clear_match_report();
}

void CRankTitle::clear_match_report() {
    // A refused write has reset the progress and stored a fresh checksum, but the reset
    // keeps "Rating": the second write clears it, so the match is not reported again.
    if (!SaveDataSc::SetInt(key::Rating, 0))
        SaveDataSc::SetInt(key::Rating, 0);
    SecurityPlayerPrefs::SetInt(key::Kills, 0);
    SecurityPlayerPrefs::SetInt(key::ClashRating, 0);
}

void CRankTitle::SEND_MY_RANK_REQ() {
    send(sn_request(PROTOCOL::MY_RANK_REQ, SecurityPlayerPrefs::GetInt(key::SN, 0)));
}

void CRankTitle::SEND_RANK_LIST_REQ() {
    if (RankReq)
        return;
    if (!send(sn_request(PROTOCOL::RANK_LIST_REQ, SecurityPlayerPrefs::GetInt(key::SN, 0))))
        return;
    RankReq = true;
    invoke("DisActiveRankReq", kListThrottle, [this] { RankReq = false; });
}

void CRankTitle::SEND_RANK_NEAR_LIST_REQ() {
    if (NearRankReq)
        return;
    if (!send(sn_request(PROTOCOL::RANK_NEAR_LIST_REQ, SecurityPlayerPrefs::GetInt(key::SN, 0))))
        return;
    NearRankReq = true;
    invoke("DisActiveNearRankReq", kListThrottle, [this] { NearRankReq = false; });
}

void CRankTitle::SEND_REWARD_REQ() {
    const std::int32_t sn = SecurityPlayerPrefs::GetInt(key::SN, 0);
    if (sn == 0)
        return;
    if (Reward) {
        popup(kNoRewardText);
        return;
    }
    if (send(sn_request(PROTOCOL::REWARD_REQ, sn)))
        Reward = true;
}

void CRankTitle::SaveFile() {
    const std::int32_t sn = SecurityPlayerPrefs::GetInt(key::SN, 0);
    if (sn == 0 || SaveCodeSend)
        return;
    const auto get = [](std::string_view name, std::int32_t fallback) {
        return SecurityPlayerPrefs::GetInt(name, fallback);
    };
    const SaveValues values{sn,
                            get(key::LV, 1),
                            get(key::Iron, 0),
                            get(key::Gold, 0),
                            get(key::TrophyPoint, 0),
                            get(key::SkinIndex, 0),
                            get(key::PSTR, 0),
                            get(key::PHEA, 0),
                            get(key::PMAN, 0),
                            get(key::PLUK, 0),
                            kSaveConstant,
                            get(key::WSTR, 0),
                            get(key::WHEA, 0),
                            get(key::WMAN, 0),
                            get(key::WLUK, 0)};
    if (send(save_user_request(values)))
        SaveCodeSend = true;
}

void CRankTitle::LoadFile(std::int32_t saveCode) {
    send(load_user_request(saveCode));
}

void CRankTitle::CouponComplate() {
    send(sn_request(PROTOCOL::COUPON_REQ, SecurityPlayerPrefs::GetInt(key::SN, 0)));
}

void CRankTitle::on_recv(Kestrel::CPacket& msg) {
    ++messages_received_;
    const ParsedReply parsed = parse_reply(msg.buffer());
    // The ban is the server's to give at any time.
    if (parsed.reply && std::holds_alternative<BanReply>(*parsed.reply)) {
        apply(std::get<BanReply>(*parsed.reply));
        return;
    }
    if (!parsed.reply && !parsed.failed)
        return;  // an id with nothing to apply
    if (!take_outstanding(parsed.id)) {
        events.reply_dropped.invoke(parsed.id);
        return;
    }
    if (parsed.failed) {
        engine::log_info(
            fmt::format("rank reply {} failed its checks; nothing applied", parsed.id));
        if (parsed.id == GameServer::id(PROTOCOL::LOAD_USER_REQ))
            popup(kLoadFailedText);
        events.reply_dropped.invoke(parsed.id);
        return;
    }
    std::visit([this](const auto& reply) { apply(reply); }, *parsed.reply);
}

}  // namespace rank
