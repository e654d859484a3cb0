#pragma once
// The battle scene's session with the battle/room server.
//
// When the scene enables it, it adds a connection manager, connects to the server chosen by
// the stored "svid", checks the program version, joins room 0, and then reports the
// player's name and level (1 s after the join), stats, own unit request, starting items and
// team (2 s after). It asks the server about units it does not know yet, punishes time spent
// with the application paused, shows the die screen, and returns to the start routing when
// the connection cannot be made (5 s), is lost (3 s), the room is full (3 s) or the version
// does not match (store page after 4 s, return 3 s later). The dispatcher of the server's
// messages is on_recv. Main thread only.
//
// What a player would see is also written as console lines: "[screen] loading",
// "[screen] room full" and "[screen] die" when those images are shown.
//
// A server is not trusted to answer: a version verdict or room-join reply that cannot be
// read whole, and a connection on which the verdict (and after a match, the join reply) does
// not come within the setting battle.reply_timeout (10 s), count as a broken connection:
// the session closes it, and the loss takes its usual way back to the lobby. The starting
// items are handed out once per session, however often the server confirms the join.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "battle/session_events.hpp"
#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/routine.hpp"
#include "engine/types.hpp"
#include "net/network_manager.hpp"
#include "net/packet.hpp"

namespace battle {

class BodyReader;

class CMainTitle : public Kestrel::NetParTitle {
  public:
    // The connection state; only the after-connect step reads it.
    enum class USER_STATE : std::int32_t { NOT_CONNECTED = 0, CONNECTED = 1, WAITING_MATCHING = 2 };

    static engine::Ref<CMainTitle> current;

    // The battle server's version verdict that lets the client in, and the room it joins.
    static constexpr std::uint8_t kVersionMatches = 1;
    static constexpr std::int32_t kRoom = 0;
    // Seconds until the return to the start routing.
    static constexpr float kNoConnectionReturn = 5.0f;
    static constexpr float kLossReturn = 3.0f;
    static constexpr float kStorePageDelay = 4.0f;
    static constexpr float kIdentityDelay = 1.0f;
    static constexpr float kReportDelay = 2.0f;
    // Seconds to wait for the version verdict and the join reply, unless set.
    static constexpr double kDefaultReplyTimeout = 10.0;
    // Units farther than this from the local player are not asked about.
    static constexpr float kInfoRequestRange = 35.0f;
    // At most this many information requests wait for their answer; beyond, unknown units
    // are not asked about until answers arrive.
    static constexpr std::size_t kMaxPendingInfo = 4096;

    static constexpr const char* kVersionMismatchText =
        "Client version does not match the game server version";

    // Scene data.
    engine::Ref<engine::Object> DieImage;
    engine::Ref<engine::Object> LoadingImage;
    engine::Ref<engine::Object> FullImage;

    // What the messages did, for the console.
    SessionEvents events;

    bool IsConnectPlayer = false;
    bool IsTeamSend = false;
    std::int32_t SelectTeam = 0;
    // Wall-clock ticks (100 ns) of the last pause; 0 until the first.
    std::int64_t startTime = 0;

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void update() override;
    void on_application_pause(bool paused) override;
    void on_application_quit() override;

    // NetParTitle.
    void on_recv(Kestrel::CPacket& msg) override;
    void on_connected() override;
    void on_Disconnected() override;

    // Shows the die screen unless it shows already.
    void SetdieImage();
    // The player's team choice; reported at once when joined and not yet reported.
    void TeamSel(std::int32_t Team);
    void enter();
    void OnServerEnter() { enter(); }
    void OnDisConnectServer();
    void reconnect();

    // Asks the server about a unit the registry does not hold (35-unit rule, pending list).
    void UserInfoReq(std::int32_t SN, engine::Vector3 Pos);
    bool userlistFind(std::int32_t sn) const;
    void userlistdelete(std::int32_t sn);
    void SendTeamInfo();

    // The scheduled steps.
    void loadfaileInvoke();
    void OpenURLdelay();
    void Invokelevelinfo();
    void InvokeSendInfo();

    USER_STATE user_state() const { return user_state_; }
    bool msgserver() const { return msgserver_; }
    Kestrel::CNetworkManager* network_manager() const { return network_manager_.get(); }
    std::size_t pending_info_requests() const { return userInfoSendSN_.size(); }
    // Messages the dispatcher was handed, handled or not.
    std::uint64_t messages_received() const { return messages_received_; }

    // The battle server the player chose: the stored "svid" (0 when absent).
    static std::int32_t server_index();

    // The store page of the running platform (settings links.store_ios for iOS and macOS,
    // links.store_android for every other platform).
    static std::string store_page_url();

  private:
    engine::Routine after_connected();
    void show_image(const engine::Ref<engine::Object>& image, const char* console_text);
    void hide_image(const engine::Ref<engine::Object>& image);
    void apply_resume_penalty();
    // Waits for the server's next reply (verdict or join) for battle.reply_timeout seconds.
    void await_reply(const char* what);
    // The server cannot be followed: logged, and the connection closed, whose loss then
    // takes the session's way back to the lobby.
    void treat_as_broken(std::string_view why);

    // The dispatcher's handlers, one per message form.
    void recv_version(BodyReader& in);
    void recv_room_connect_ok(BodyReader& in);
    void recv_room_full();
    void recv_room_other(BodyReader& in);
    void recv_room_exit_other(BodyReader& in);
    void recv_moving_user(BodyReader& in);
    void recv_moving_user_array(BodyReader& in);
    void recv_attack_start(BodyReader& in);
    void recv_sethp(BodyReader& in);
    void recv_sethp_array(BodyReader& in);
    void recv_hpup(BodyReader& in);
    void recv_userinfo(BodyReader& in);
    void recv_animsend(BodyReader& in);
    void recv_object_die(BodyReader& in);
    void recv_chat(BodyReader& in);
    void recv_gametime(BodyReader& in);
    void recv_item_equip(BodyReader& in);
    void recv_item_equip_all(BodyReader& in);
    void recv_userid(BodyReader& in);
    void recv_userobj_out(BodyReader& in);
    void recv_rank_list(BodyReader& in);
    void recv_rank_me(BodyReader& in);
    void recv_server_msg(BodyReader& in);
    void recv_resettime(BodyReader& in);
    // One unit's new hit points shown at once (HPUP_REQ, a row of SETHP_ARRAY_REQ).
    void apply_hp_now(std::int32_t sn, std::int32_t hp);
    void move_unit(std::int32_t sn, float x, float z, bool cancel_removal);
    void kill_rewards(std::int32_t dead_sn, std::int32_t killer_sn);

    engine::Ref<Kestrel::CNetworkManager> network_manager_;
    USER_STATE user_state_ = USER_STATE::NOT_CONNECTED;
    bool msgserver_ = false;
    bool die_shown_ = false;
    bool starting_items_given_ = false;
    // SNs asked for with USERINFO_REQ whose answer has not arrived.
    std::unordered_set<std::int32_t> userInfoSendSN_;
    engine::Connection broken_connection_;
    std::uint64_t messages_received_ = 0;
};

}  // namespace battle
