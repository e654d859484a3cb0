#pragma once
// A battle scene for the session's tests: the unit registry on a floor, the HUD's message
// lines and tips, the character sheet, and the session object with its die, loading and
// room-full images; the ranking panel and the minimap for the tests that want them. A loopback
// listener (127.0.0.1) stands in for the battle server: it accepts the session's connection, reads
// what the client sends frame by frame and sends frames of its own, encoded here independently of
// the client's packet code.
//
// The runtime is stepped with dt 0 while waiting for the socket threads, so game time only
// moves when a test moves it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "battle/battle_session_lobby.hpp"
#include "battle/chat.hpp"
#include "battle/main_title.hpp"
#include "engine/animator.hpp"
#include "engine/app.hpp"
#include "engine/log.hpp"
#include "engine/navigation.hpp"
#include "engine/physics.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "net/packet.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"
#include "record/save_data_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "servers/battle/ids.hpp"
#include "world/battle_manager.hpp"
#include "world/info_msg_manager.hpp"
#include "world/minimap.hpp"
#include "world/network_obj.hpp"
#include "world/object_state.hpp"
#include "world/ranking.hpp"
#include "world/tip_list_manager.hpp"

namespace battle_test {

// Little-endian message fields, written and read without the client's packet code.
class Body {
  public:
    Body& i8(std::uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    Body& i16(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        bytes_.push_back(static_cast<std::uint8_t>(u));
        bytes_.push_back(static_cast<std::uint8_t>(u >> 8));
        return *this;
    }
    Body& i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int s = 0; s < 32; s += 8)
            bytes_.push_back(static_cast<std::uint8_t>(u >> s));
        return *this;
    }
    Body& f32(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return i32(static_cast<std::int32_t>(u));
    }
    Body& str(std::string_view s) {
        i16(static_cast<std::int16_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    Body& raw(const std::vector<std::uint8_t>& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// A whole frame: body length, id, fields.
inline std::vector<std::uint8_t> frame(std::int16_t id, const Body& fields = Body()) {
    Body f;
    f.i16(static_cast<std::int16_t>(2 + fields.bytes().size())).i16(id).raw(fields.bytes());
    return f.bytes();
}

// A received packet as the connection hands it to the dispatcher.
inline Kestrel::CPacket packet(std::int16_t id, const Body& fields = Body()) {
    return Kestrel::CPacket(frame(id, fields), {});
}

// Hands one message to the session's dispatcher, as the connection manager would.
inline void deliver(battle::CMainTitle& session, std::int16_t id, const Body& fields = Body()) {
    Kestrel::CPacket msg = packet(id, fields);
    session.on_recv(msg);
}

// One frame the client sent.
struct Sent {
    std::int16_t id = 0;
    std::vector<std::uint8_t> fields;

    std::int32_t i32(std::size_t at) const {
        std::uint32_t u = 0;
        for (int k = 3; k >= 0; --k)
            u = (u << 8) | fields.at(at + static_cast<std::size_t>(k));
        return static_cast<std::int32_t>(u);
    }
    std::int16_t i16(std::size_t at) const {
        return static_cast<std::int16_t>(fields.at(at) | (fields.at(at + 1) << 8));
    }
    float f32(std::size_t at) const {
        const auto u = static_cast<std::uint32_t>(i32(at));
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    std::string str(std::size_t at) const {
        const auto n = static_cast<std::size_t>(i16(at));
        return std::string(fields.begin() + static_cast<long>(at + 2),
                           fields.begin() + static_cast<long>(at + 2 + n));
    }
};

class LoopbackServer {
  public:
    LoopbackServer() {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_fd_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::fcntl(listen_fd_, F_SETFL, O_NONBLOCK);
    }
    ~LoopbackServer() {
        close_client();
        if (listen_fd_ >= 0)
            ::close(listen_fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }
    bool has_client() const { return client_fd_ >= 0; }

    // Accepts a waiting connection and reads what has arrived; call it while waiting.
    void poll() {
        if (client_fd_ < 0) {
            client_fd_ = ::accept(listen_fd_, nullptr, nullptr);
            if (client_fd_ >= 0)
                ::fcntl(client_fd_, F_SETFL, O_NONBLOCK);
        }
        if (client_fd_ < 0)
            return;
        std::uint8_t buf[4096];
        for (;;) {
            const ssize_t n = ::recv(client_fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                if (n == 0)
                    peer_closed_ = true;
                break;
            }
            in_.insert(in_.end(), buf, buf + n);
        }
        while (in_.size() >= 2) {
            const auto len =
                static_cast<std::size_t>(static_cast<std::uint16_t>(in_[0] | (in_[1] << 8)));
            if (in_.size() < 2 + len || len < 2)
                break;
            Sent s;
            s.id = static_cast<std::int16_t>(in_[2] | (in_[3] << 8));
            s.fields.assign(in_.begin() + 4, in_.begin() + static_cast<long>(2 + len));
            received_.push_back(std::move(s));
            in_.erase(in_.begin(), in_.begin() + static_cast<long>(2 + len));
        }
    }

    void send(const std::vector<std::uint8_t>& bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n =
                ::send(client_fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            off += static_cast<std::size_t>(n);
        }
    }
    void send(std::int16_t id, const Body& fields = Body()) { send(frame(id, fields)); }
    // As much of `bytes` from `offset` as the socket takes now: the bytes written (0 when
    // it takes none at the moment), or nullopt once the connection has failed.
    std::optional<std::size_t> send_some(const std::vector<std::uint8_t>& bytes,
                                         std::size_t offset) {
        const ssize_t n =
            ::send(client_fd_, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        if (n > 0)
            return static_cast<std::size_t>(n);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return 0;
        return std::nullopt;
    }

    void close_client() {
        if (client_fd_ >= 0)
            ::close(client_fd_);
        client_fd_ = -1;
    }
    bool peer_closed() const { return peer_closed_; }

    const std::vector<Sent>& received() const { return received_; }
    std::vector<Sent> received(std::int16_t id) const {
        std::vector<Sent> out;
        for (const Sent& s : received_) {
            if (s.id == id)
                out.push_back(s);
        }
        return out;
    }
    void clear() { received_.clear(); }

  private:
    int listen_fd_ = -1;
    int client_fd_ = -1;
    std::uint16_t port_ = 0;
    bool peer_closed_ = false;
    std::vector<std::uint8_t> in_;
    std::vector<Sent> received_;
};

// Steps frames of dt 0 (game time stands) until `done` holds, letting the socket threads work.
inline bool pump_until(LoopbackServer* server, const std::function<bool()>& done,
                       int max_ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
    for (;;) {
        if (server != nullptr)
            server->poll();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        engine::runtime().step(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Moves game time by `seconds` in steps of 0.02 s, reading what the client sends meanwhile.
inline void advance(LoopbackServer* server, float seconds) {
    const int steps = static_cast<int>(seconds / 0.02f + 0.5f);
    for (int i = 0; i < steps; ++i) {
        engine::runtime().step(0.02f);
        if (server != nullptr)
            server->poll();
    }
}

// Scene `build_index` without its battle session, for tests in which the world talks alone:
// the session must not take the listener's one connection, and would give up on its own
// after 5 s and return to the lobby. One frame of `dt` follows. False when there is no scene.
inline bool load_scene_without_session(int build_index, float dt) {
    engine::settings().set_override("battle.port", "1");
    if (!engine::runtime().load_scene_now(build_index))
        return false;
    if (battle::CMainTitle* session = engine::find_object_of_type<battle::CMainTitle>(true))
        engine::destroy(&session->object());
    engine::testing::step_frames(1, dt);
    return true;
}

// A connection manager of its own, connected to `server` through the battle settings;
// nullptr when it does not connect.
inline Kestrel::CNetworkManager* connect_manager(LoopbackServer& server) {
    engine::settings().set_override("battle.port", std::to_string(server.port()));
    auto* manager = engine::create_object("net")->add_component<Kestrel::CNetworkManager>();
    manager->connect(0);
    const bool connected =
        pump_until(&server, [&] { return server.has_client() && manager->is_connected(); });
    return connected ? manager : nullptr;
}

// What the client has sent, read after a fence: a HEART_SEND_REQ (a message nothing else
// sends) with a fresh number; once it has arrived, everything sent before it has too.
class SentReader {
  public:
    explicit SentReader(LoopbackServer& server) : server_(&server) {}

    // Everything the client sent so far (the fences included), and of one id.
    const std::vector<Sent>& all() {
        fence();
        return server_->received();
    }
    std::vector<Sent> of(std::int16_t message) {
        fence();
        return server_->received(message);
    }
    // Forgets what was sent so far.
    void forget() {
        fence();
        server_->clear();
    }
    void fence() {
        const std::int32_t mark = ++fences_;
        protocol::CPacketSender::HEART_SEND_REQ_SEND(mark);
        ASSERT_TRUE(pump_until(server_, [&] {
            const auto hearts = server_->received(battle_server::msg::HEART_SEND);
            return !hearts.empty() && hearts.back().i32(0) == mark;
        }));
    }

  private:
    LoopbackServer* server_;
    std::int32_t fences_ = 0;
};

inline constexpr int kLobby = 1;

// The battle scene and its session.
struct BattleScene {
    world::BattleManager* registry = nullptr;
    world::InfoMsgManager* hud = nullptr;
    engine::Text* line1 = nullptr;
    engine::Text* line2 = nullptr;
    world::TipListManager* tips = nullptr;
    record::SaveDataMgr* sheet = nullptr;
    battle::CMainTitle* session = nullptr;
    engine::Object* die_image = nullptr;
    engine::Object* loading_image = nullptr;
    engine::Object* full_image = nullptr;
    // The start routing lives on a floor above the battle; this stand-in opens the lobby
    // and counts the returns.
    int lobby_routes = 0;
    engine::Connection lobby_route = battle::lobby_route().connect([this] {
        ++lobby_routes;
        engine::load_scene(kLobby);
    });

    // Everything but the session; `with_session` adds it (it connects when it is enabled).
    explicit BattleScene(bool with_session = true) {
        engine::register_scene(kLobby, "Lobby", [](engine::Scene&) {});
        engine::Object* floor = engine::create_object("Floor");
        floor->set_tag("F");
        floor->transform().set_position({400.0f, -0.5f, 400.0f});
        floor->add_component<engine::BoxCollider>()->set_size({2000.0f, 1.0f, 2000.0f});

        registry = engine::create_object("BattleManager")->add_component<world::BattleManager>();
        registry->playerTemplate = unit_template("Player");
        registry->local_player_factory = &player::MyPlayer::add_to;
        for (auto& t : registry->MonsterTemplates)
            t = unit_template("Monster");
        registry->ObjTemplates.assign(8, unit_template("Thing"));

        engine::Object* canvas = engine::create_object("HUD");
        line1 = engine::create_object("msg", &canvas->transform())->add_component<engine::Text>();
        line2 = engine::create_object("msg2", &canvas->transform())->add_component<engine::Text>();
        engine::Object* tip_panel = engine::create_object("Tips", &canvas->transform());
        {
            engine::DeferredWake wait;
            hud = canvas->add_component<world::InfoMsgManager>();
            hud->msgtex = line1;
            hud->msgtex2 = line2;
            tips = tip_panel->add_component<world::TipListManager>();
            for (int i = 0; i < 6; ++i)
                tips->spriteArray.push_back("tip" + std::to_string(i));
        }
        sheet = engine::create_object("SaveDataMgr")->add_component<record::SaveDataMgr>();
        if (with_session)
            add_session();
    }

    void add_session() {
        engine::Object* o = engine::create_object("CMainTitle");
        die_image = engine::create_object("DieImage");
        loading_image = engine::create_object("LoadingImage");
        full_image = engine::create_object("FullImage");
        for (engine::Object* image : {die_image, loading_image, full_image})
            image->set_active(false);
        engine::DeferredWake wait;
        session = o->add_component<battle::CMainTitle>();
        session->DieImage = die_image;
        session->LoadingImage = loading_image;
        session->FullImage = full_image;
    }

    // An animator controller with the parameters the dispatcher and the units write.
    static std::shared_ptr<const engine::AnimatorController> unit_controller() {
        auto c = std::make_shared<engine::AnimatorController>();
        c->name = "unit";
        c->add_parameter("AnimState", engine::AnimatorParameterType::int_value);
        c->add_parameter("Atk", engine::AnimatorParameterType::bool_value);
        c->add_parameter("Run", engine::AnimatorParameterType::bool_value);
        c->add_parameter("Die", engine::AnimatorParameterType::trigger);
        c->add_state("Idle", 1.0f, true);
        return c;
    }

    // A template of a unit with hit points (the registry adds what else it needs).
    static engine::Template unit_template(std::string name) {
        return engine::Template{
            name, [name] {
                engine::Object* o = engine::create_object(name);
                o->add_component<world::ObjectState>();
                o->add_component<engine::Animator>()->set_controller(unit_controller());
                o->add_component<engine::NavMeshAgent>();
                return o;
            }};
    }
    // The same with the chat pieces of a player character: a bubble and a name label.
    static engine::Template chatting_template(std::string name) {
        const engine::Template plain = unit_template(name);
        return engine::Template{name, [plain] {
                                    engine::Object* o = plain.build();
                                    battle::add_player_chat(*o);
                                    return o;
                                }};
    }

    bool lobby_loaded() const { return engine::active_scene().build_index() == kLobby; }
};

// The HUD's ranking panel, whose rows are texts under its list, and a minimap with
// `marker_count` markers for the other players.
struct RankingPanels {
    world::RankManager* panel = nullptr;
    engine::Transform* list = nullptr;
    world::mapPrinter* map = nullptr;

    explicit RankingPanels(int marker_count = 4) {
        engine::Object* o = engine::create_object("RankPanel");
        list = &engine::create_object("Content", &o->transform())->transform();
        engine::DeferredWake wait;
        panel = o->add_component<world::RankManager>();
        panel->ContantList = list;
        panel->myRank =
            engine::create_object("MyRank", &o->transform())->add_component<engine::Text>();
        panel->RankTemplate = engine::Template{"Row", [] {
                                                   engine::Object* row =
                                                       engine::create_object("Row");
                                                   row->add_component<engine::Text>();
                                                   return row;
                                               }};
        map = engine::create_object("MiniMap")->add_component<world::mapPrinter>();
        for (int i = 0; i < marker_count; ++i) {
            map->EnemyList.emplace_back(
                engine::create_object("Marker" + std::to_string(i))->transform());
        }
    }

    // The list rows' texts, in order.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (engine::Transform* t : list->children()) {
            if (t->alive())
                out.push_back(t->object().get_component<engine::Text>()->text());
        }
        return out;
    }
    // The markers shown, by index.
    std::vector<std::int32_t> markers() const {
        std::vector<std::int32_t> out;
        for (std::size_t i = 0; i < map->EnemyList.size(); ++i) {
            if (map->EnemyList[i]->object().active_self())
                out.push_back(static_cast<std::int32_t>(i));
        }
        return out;
    }
    // Where marker `index` stands, as map coordinates of a world position.
    engine::Vector3 marker_at(std::size_t index) const {
        return map->EnemyList[index]->local_position();
    }
};

inline void fresh_engine(std::uint16_t port) {
    engine::testing::reset_engine();
    engine::app().set_system_language(engine::SystemLanguage::english);
    engine::set_console_echo(false);
    engine::set_log_echo(false);
    engine::settings().set_override("battle.port", std::to_string(port));
    engine::settings().set_override("links.store_ios", "https://store.example/ios");
    engine::settings().set_override("links.store_android", "https://store.example/android");
}

// The local player's experience in all: what the stored level took, and the experience
// within it.
inline std::int64_t stored_experience() {
    const std::int32_t level = record::SecurityPlayerPrefs::GetInt(record::StoredKey::LV, 1);
    std::int64_t total = record::SecurityPlayerPrefs::GetInt(record::StoredKey::EXP, 0);
    for (std::int32_t l = 1; l < level; ++l)
        total += player::MyPlayer::GetMaxExp(l);
    return total;
}

inline bool console_has(std::string_view line) {
    return engine::journal().contains(engine::JournalKind::console, line);
}

// Error log lines that contain `part`.
inline std::size_t errors_with(std::string_view part) {
    std::size_t n = 0;
    for (const std::string& line : engine::journal().texts(engine::JournalKind::log_error))
        n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// Message ids as the stand-in server knows them, apart from the client's own enumeration.
namespace id = battle_server::msg;

// USERINFO_REQ fields for a unit.
inline Body unit_info(std::int32_t sn, std::int32_t kind, std::int32_t hp, std::int32_t max_hp,
                      float x, float z, std::int32_t target_sn, std::int32_t level) {
    Body b;
    b.i32(sn).i32(kind).i32(hp).i32(max_hp).f32(x).f32(z).i32(target_sn).i32(level);
    return b;
}

}  // namespace battle_test
