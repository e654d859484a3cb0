/*
 * Runs the battle connection from the scene's enabling to the return to the lobby. enter()
 * connects, on_connected() asks for the version verdict and starts a reply deadline, and update()
 * compares the connection with msgserver_ each frame. That flag is true while the loading image
 * and the return timer are up; update() and on_Disconnected() both test it, so one outage
 * schedules one return. Failures found here close the connection rather than leaving directly, and
 * loadfaileInvoke() then takes the lobby route. Reports, unit requests and the penalty for a pause
 * go out through the packet sender.
 */
#include "battle/main_title.hpp"

#include <cmath>

#include <fmt/format.h>

#include "battle/battle_session_lobby.hpp"
#include "battle/battle_session_pause.hpp"
#include "engine/app.hpp"
#include "engine/current.hpp"
#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "engine/time.hpp"
#include "items/craft_manager.hpp"
#include "items/inven_manager.hpp"
#include "net/client_service.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"
#include "record/save_data_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "world/battle_manager.hpp"
#include "world/info_msg_manager.hpp"

namespace battle {

using player::local_player;

engine::Ref<CMainTitle> CMainTitle::current;

void CMainTitle::awake() {
    // An instance that does not get the claim leaves here, before it hooks the die screen to
    // broken sends.
    if (!engine::claim_current(current, this, engine::LogLevel::info, "NotSingle CMainTitle"))
        return;
    // A send on a broken connection raises the die screen of the battle in progress.
    broken_connection_ =
        KestrelClient::CKestrelClientService::broken_connection_display().show_die_screen.connect(
            *this, [this] { SetdieImage(); });
}

void CMainTitle::on_enable() {
    network_manager_ = object().add_component<Kestrel::CNetworkManager>();
    user_state_ = USER_STATE::NOT_CONNECTED;
    enter();
}

void CMainTitle::enter() {
    // enter() can run again through OnServerEnter(), so a routine left from an earlier connection
    // is stopped before it can change the state of the new one.
    stop_routine("after_connected");
    Kestrel::CNetworkManager* manager = network_manager_.get();
    if (manager == nullptr)
        return;
    // The receiver is set before connect(), so that whatever the connection reports already has
    // this session to go to.
    manager->message_receiver = engine::Ref<Kestrel::NetParTitle>(this);
    // With a connection already up there is nothing to wait for, so the connected step is run by
    // hand and the version request is sent again.
    if (manager->is_connected()) {
        on_connected();
        return;
    }
    user_state_ = USER_STATE::CONNECTED;
    manager->connect(server_index());
}

void CMainTitle::on_disable() {
    if (Kestrel::CNetworkManager* manager = network_manager_.get())
        manager->Disconnect();
}

void CMainTitle::on_application_quit() {
    if (Kestrel::CNetworkManager* manager = network_manager_.get())
        manager->Disconnect();
}

void CMainTitle::OnDisConnectServer() {
    if (Kestrel::CNetworkManager* manager = network_manager_.get())
        manager->Disconnect();
}

void CMainTitle::reconnect() {
    if (Kestrel::CNetworkManager* manager = network_manager_.get())
        manager->connect(server_index());
}

std::int32_t CMainTitle::server_index() {
    return record::SecurityPlayerPrefs::GetInt(record::StoredKey::svid, 0);
}

void CMainTitle::update() {
    const Kestrel::CNetworkManager* manager = network_manager_.get();
    const bool connected = manager != nullptr && manager->is_connected();
    // Acts only on a change, not on each frame. The first frame without a connection shows the
    // loading image and starts the 5 s return; a connection made in time takes both back. If
    // on_Disconnected() was first to set msgserver_, neither branch runs and its 3 s return
    // stands.
    if (connected && msgserver_) {
        msgserver_ = false;
        hide_image(LoadingImage);
        cancel_invoke("loadfaileInvoke");
    } else if (!connected && !msgserver_) {
        msgserver_ = true;
        show_image(LoadingImage, "[screen] loading");
        invoke("loadfaileInvoke", kNoConnectionReturn, [this] { loadfaileInvoke(); });
    }
}

void CMainTitle::on_connected() {
    user_state_ = USER_STATE::CONNECTED;
    hide_image(LoadingImage);
    start_routine("after_connected", after_connected());
    protocol::CPacketSender::PROGRAM_VER_REQ_SEND();
    await_reply("a version verdict");
}

void CMainTitle::await_reply(const char* what) {
    // Only one reply deadline is pending at a time: a new wait replaces the previous one instead
    // of running beside it.
    cancel_invoke("replyTimeout");
    engine::load_default_settings();
    const double seconds =
        engine::settings().get_float("battle.reply_timeout", kDefaultReplyTimeout);
    // The timer keeps `what` as a bare pointer, so the caller must pass text that outlives the
    // wait, such as a string literal.
    invoke("replyTimeout", static_cast<float>(seconds), [this, what, seconds] {
        treat_as_broken(fmt::format("no {} within {} s", what, seconds));
    });
}

void CMainTitle::treat_as_broken(std::string_view why) {
    // The deadline is dropped first, as this can be called for a bad reply while the timer still
    // runs; otherwise it would report the same connection a second time.
    cancel_invoke("replyTimeout");
    engine::log_error(fmt::format("battle session: {}; the connection counts as broken", why));
    if (Kestrel::CNetworkManager* manager = network_manager_.get())
        manager->Disconnect();
}

engine::Routine CMainTitle::after_connected() {
    // Lets the current frame finish, then checks once per frame until the state is CONNECTED and
    // moves it on to WAITING_MATCHING. on_connected() sets CONNECTED before starting the routine,
    // so the first check normally succeeds.
    co_await engine::end_of_frame();
    for (;;) {
        if (user_state_ == USER_STATE::CONNECTED) {
            user_state_ = USER_STATE::WAITING_MATCHING;
            co_return;
        }
        co_await engine::next_frame();
    }
}

void CMainTitle::on_Disconnected() {
    cancel_invoke("replyTimeout");
    // A return is already scheduled, by update() or an earlier loss, and must not be pushed back
    // by starting its timer again.
    if (msgserver_)
        return;
    msgserver_ = true;
    show_image(LoadingImage, "[screen] loading");
    invoke("loadfaileInvoke", kLossReturn, [this] { loadfaileInvoke(); });
}

void CMainTitle::loadfaileInvoke() {
    lobby_route()();
}

std::string CMainTitle::store_page_url() {
    const engine::Platform platform = engine::app().platform();
    const bool apple = platform == engine::Platform::ios || platform == engine::Platform::macos;
    engine::load_default_settings();
    return engine::settings().get_string(apple ? "links.store_ios" : "links.store_android");
}

void CMainTitle::OpenURLdelay() {
    const std::string url = store_page_url();
    if (url.empty()) {
        engine::log_error("no store page link is set (links.store_ios, links.store_android)");
    } else {
        engine::app().open_url(url);
    }
    // Scheduled with or without a link, so a missing setting does not keep the player on this
    // screen.
    invoke("loadfaileInvoke", kLossReturn, [this] { loadfaileInvoke(); });
}

void CMainTitle::Invokelevelinfo() {
    if (record::SaveDataMgr* sheet = record::SaveDataMgr::current.get())
        protocol::CPacketSender::ID_CHANGE_REQ_SEND(sheet->m_Name, sheet->m_Level);
}

void CMainTitle::InvokeSendInfo() {
    if (record::SaveDataMgr* sheet = record::SaveDataMgr::current.get())
        sheet->SendState();
    if (world::BattleManager* registry = world::BattleManager::current.get()) {
        // The own unit is requested directly, without the range check and the pending list of
        // UserInfoReq().
        protocol::CPacketSender::USERINFO_REQ_SEND(registry->m_MySN);
    }
    if (!starting_items_given_) {
        starting_items_given_ = true;
        if (items::InvenManager* bag = items::InvenManager::current.get())
            bag->ItemSetting();
    }
    SendTeamInfo();
}

void CMainTitle::SendTeamInfo() {
    // Team 0 means that no choice was made. Once IsTeamSend is set, further calls send nothing.
    if (IsTeamSend || SelectTeam == 0)
        return;
    protocol::CPacketSender::TEAM_SEND_REQ_SEND(SelectTeam);
    IsTeamSend = true;
}

void CMainTitle::TeamSel(std::int32_t Team) {
    SelectTeam = Team;
    // A choice made before the join is only stored; InvokeSendInfo() reports it later through
    // SendTeamInfo().
    if (IsConnectPlayer && Team != 0 && !IsTeamSend)
        SendTeamInfo();
}

void CMainTitle::UserInfoReq(std::int32_t SN, engine::Vector3 Pos) {
    // An SN stays pending until userlistdelete() removes it, so repeated sightings of the same
    // unknown unit cause one request.
    if (userlistFind(SN))
        return;
    if (const player::MyPlayer* player = local_player()) {
        const engine::Vector3 me = player->transform().position();
        const float dx = Pos.x - me.x;
        const float dz = Pos.z - me.z;
        // Distance is measured on the ground plane, ignoring height. The negated comparison also
        // turns away a NaN distance, which `>=` would let through. Offsets of 21 and 28 give
        // exactly 35, which is already too far. Without a local player the range is not checked at
        // all.
        if (!(std::sqrt(dx * dx + dz * dz) < kInfoRequestRange))
            return;
    }
    if (userInfoSendSN_.size() >= kMaxPendingInfo)
        return;
    protocol::CPacketSender::USERINFO_REQ_SEND(SN);
    userInfoSendSN_.insert(SN);
}

bool CMainTitle::userlistFind(std::int32_t sn) const {
    return userInfoSendSN_.contains(sn);
}

void CMainTitle::userlistdelete(std::int32_t sn) {
    userInfoSendSN_.erase(sn);
}

void CMainTitle::SetdieImage() {
    engine::Object* image = DieImage.get();
    // A live image is asked for its own state, so the screen can be shown again after something
    // else hid it. Without an image die_shown_ stands in, and the console line is written once.
    const bool shown = image != nullptr ? image->active_self() : die_shown_;
    if (shown)
        return;
    if (image != nullptr)
        image->set_active(true);
    die_shown_ = true;
    engine::console_line("[screen] die");
}

void CMainTitle::show_image(const engine::Ref<engine::Object>& image, const char* console_text) {
    if (engine::Object* o = image.get())
        o->set_active(true);
    engine::console_line(console_text);
}

void CMainTitle::hide_image(const engine::Ref<engine::Object>& image) {
    if (engine::Object* o = image.get())
        o->set_active(false);
}

void CMainTitle::on_application_pause(bool paused) {
    if (paused) {
        startTime = engine::wall_clock().now_ticks();
        return;
    }
    apply_resume_penalty();
}

void CMainTitle::apply_resume_penalty() {
    // The pause is measured as the difference between two wall-clock readings, the first one
    // stored by on_application_pause(true).
    const ResumePenalty p = resume_penalty(startTime, engine::wall_clock().now_ticks());
    using Kind = ResumePenalty::Kind;
    if (p.kind == Kind::none)
        return;
    // A pause judged this long ends the battle outright: the die screen and a closed connection,
    // with none of the smaller losses below.
    if (p.kind == Kind::end_battle) {
        SetdieImage();
        if (Kestrel::CNetworkManager* manager = network_manager_.get())
            manager->Disconnect();
        return;
    }
    if (local_player() == nullptr)
        return;
    const std::int32_t s = p.seconds;
    const auto lose_health = [&p](int threshold) {
        // Each threshold from 0 to 5 that the penalty accepts sends its own request for -1, so one
        // resume sends at most six.
        if (p.hp_loss_at(threshold))
            protocol::CPacketSender::HPUP_REQ_REQ_SEND(-1);
    };
    lose_health(0);
    if (items::CraftManager* crafts = items::CraftManager::current.get())
        crafts->DiaconTima(s);
    lose_health(1);
    // The player is looked up again before each use instead of keeping the pointer across the
    // calls between. For 10 seconds both this call and SetMana() are passed -20.
    if (player::MyPlayer* player = local_player())
        player->SetCold(-2 * s);
    lose_health(2);
    if (player::MyPlayer* player = local_player())
        player->SetMana(-2 * s);
    lose_health(3);
    lose_health(4);
    lose_health(5);
}

}  // namespace battle
