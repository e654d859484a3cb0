#pragma once
// The lobby's session with the rank server.
//
// Each time the lobby enables it, it adds a connection manager and connects to the rank
// server (settings rank.host, rank.port). Once connected it reports the last finished match
// (END_GAME_REQ), asks a new player's serial number ("SN") and, 2 s later, the weekly rank.
// The lobby's windows ask through it for the top list and the list around the player, the
// weekly reward, a device-code save and load, and the coupon. Its dispatcher applies the
// server's replies.
//
// The server is a peer, not a part of the game, so the session guards itself:
// * a reply is applied only while a request of its id is outstanding (one reply per request
//   sent), the serial number only while "SN" is 0 and the coupon only while "CouponS" is 0;
//   the ban is obeyed whenever it comes;
// * each reply is read bounded by its frame and checked whole (rank/replies.hpp) before
//   anything is applied; a failed one applies nothing;
// * the match report is cleared, and the once-only and throttle flags are set, only when
//   their send went out;
// * replies that write several progress values stop at the first refused guarded write, and
//   a refused write is never reported as success.
//
// After a lost connection nothing reconnects until the lobby is loaded again. Main thread
// only.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/routine.hpp"
#include "engine/ui.hpp"
#include "lobby/lobby_frame.hpp"
#include "net/network_manager.hpp"
#include "net/packet.hpp"
#include "rank/after_connect.hpp"
#include "rank/protocol.hpp"
#include "rank/replies.hpp"

namespace rank {

class LobbyRankWindow;

// What the session's replies did, for a front end (the headless client's console). Each
// fires after the reply was applied.
struct RankEvents {
    // The top (4) or near (8) list was drawn into the ranking window.
    engine::Signal<GameServer::PROTOCOL> list_drawn;
    // "MyRank" was stored.
    engine::Signal<std::int32_t> rank_stored;
    // The device code of a save.
    engine::Signal<std::int32_t> device_code;
    // A reply that was not applied: not asked for, or failed its checks.
    engine::Signal<std::int16_t> reply_dropped;
};

class CRankTitle : public Kestrel::NetParTitle {
  public:
    using USER_STATE = UserState;

    static engine::Ref<CRankTitle> current;

    static constexpr float kMyRankDelay = 2.0f;
    static constexpr float kListThrottle = 120.0f;
    static constexpr std::int32_t kCouponGold = 88;

    // The popups' texts.
    static constexpr const char* kLoadFailedText = "Load Failed!";
    static constexpr const char* kLoadDoneText = "Load Complate!";
    static constexpr const char* kNoRewardText = "There is no reward to receive.";
    static constexpr const char* kBannedText = "Suspended account";
    static constexpr const char* kCouponUsedText = "This coupon has already been used.";
    static constexpr const char* kCouponDoneText = "received 88 gold.";

    // Scene data.
    engine::Ref<engine::Object> LoadingImage;
    engine::Ref<engine::Text> RecvCode;
    engine::Ref<lobby::LobbyStatePrint> RankState;
    engine::Ref<LobbyRankWindow> RankLobbyWin;
    engine::Ref<engine::Object> DieImage;

    // A reward request was sent in this session's life.
    bool Reward = false;
    // A top / near list request was sent less than 120 s ago.
    bool RankReq = false;
    bool NearRankReq = false;
    // A device-code save was sent in this session's life.
    bool SaveCodeSend = false;

    RankEvents events;

    void awake() override;
    void on_enable() override;
    void on_disable() override;

    // NetParTitle.
    void on_recv(Kestrel::CPacket& msg) override;
    void on_connected() override;
    void on_Disconnected() override {}
    bool serves_rank_server() const override { return true; }

    void enter();
    void OnServerEnter() { enter(); }
    void OnDisConnectServer();
    void reconnect();

    void SEND_END_GAME_REQ();
    void SEND_MY_RANK_REQ();
    void SEND_RANK_LIST_REQ();
    void SEND_RANK_NEAR_LIST_REQ();
    void SEND_REWARD_REQ();
    void SaveFile();
    void LoadFile(std::int32_t saveCode);
    void CouponComplate();

    USER_STATE user_state() const { return session_state_.state; }
    Kestrel::CNetworkManager* network_manager() const { return network_manager_.get(); }
    // Requests of this id sent whose reply has not arrived.
    std::uint32_t outstanding(GameServer::PROTOCOL id) const;
    // Messages the dispatcher was handed, applied or not.
    std::uint64_t messages_received() const { return messages_received_; }

  private:
    // Sends through this session's manager; true when the packet went out. A sent request
    // that has a reply counts as outstanding.
    bool send(Kestrel::PooledPacket&& packet);
    // Takes one outstanding request of `id`; false when none is.
    bool take_outstanding(std::int16_t id);
    void clear_match_report();

    void apply(const SnReply& r);
    void apply(const CodeReply& r);
    void apply(const LoadReply& r);
    void apply(const ListReply& r);
    void apply(const RewardReply& r);
    void apply(const MyRankReply& r);
    void apply(const BanReply& r);
    void apply(const CouponReply& r);
    // Redraws the counters and the status panel.
    void refresh_lobby();
    // The lobby's message popup (nothing while the lobby has none).
    static void popup(std::string_view text);

    engine::Ref<Kestrel::CNetworkManager> network_manager_;
    SessionState session_state_;
    std::array<std::uint32_t, GameServer::id(GameServer::PROTOCOL::END)> outstanding_{};
    std::uint64_t messages_received_ = 0;
};

}  // namespace rank
