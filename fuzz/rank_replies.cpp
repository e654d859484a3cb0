// Arbitrary frames from the rank server through the rank session's reader and dispatcher, in
// the lobby as the game builds it. The session is connected to a loopback listener that takes
// and drops what the client sends, and before each frame every request that has a reply is
// outstanding once, so each reply id reaches what it changes (the store, the lobby's popup,
// the ranking window's rows). Game time stands, so the ban's delayed quit never comes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <thread>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "net/packet.hpp"
#include "rank/rank_title.hpp"
#include "rank/replies.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "scenes/scenes.hpp"

namespace {

using GameServer::PROTOCOL;
namespace key = record::StoredKey;

// Accepts connections on 127.0.0.1 and reads everything they send; runs for the process.
class Sink {
  public:
    Sink() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 4) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::abort();
        port_ = ntohs(a.sin_port);
        std::thread([fd = fd_] {
            for (;;) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c < 0)
                    return;
                std::thread([c] {
                    char buf[4096];
                    while (::read(c, buf, sizeof buf) > 0) {
                    }
                    ::close(c);
                }).detach();
            }
        }).detach();
    }
    std::uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

rank::CRankTitle* open_lobby(const Sink& sink) {
    engine::testing::reset_engine();
    engine::set_console_echo(false);
    engine::set_log_echo(false);
    engine::settings().set_override("battle.port", "1");
    engine::settings().set_override("rank.host", "127.0.0.1");
    engine::settings().set_override("rank.port", std::to_string(sink.port()));
    scenes::register_all();
    if (!engine::runtime().load_scene_now(scenes::kLobbyScene))
        std::abort();
    for (int i = 0; i < 20000; ++i) {
        engine::testing::step_frames(1, 0.0f);
        rank::CRankTitle* s = rank::CRankTitle::current.get();
        if (s != nullptr && s->network_manager() != nullptr && s->network_manager()->is_connected())
            return s;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::abort();  // no connection to the listener
}

// One outstanding request of every id that has a reply.
void ask_everything(rank::CRankTitle& s) {
    if (record::SecurityPlayerPrefs::GetInt(key::SN, 0) == 0)
        record::SecurityPlayerPrefs::SetInt(key::SN, 7);
    const auto missing = [&s](PROTOCOL id) { return s.outstanding(id) == 0; };
    if (missing(PROTOCOL::SAVE_USER_REQ)) {
        s.SaveCodeSend = false;
        s.SaveFile();
    }
    if (missing(PROTOCOL::LOAD_USER_REQ))
        s.LoadFile(123456);
    if (missing(PROTOCOL::RANK_LIST_REQ)) {
        s.RankReq = false;
        s.SEND_RANK_LIST_REQ();
    }
    if (missing(PROTOCOL::RANK_NEAR_LIST_REQ)) {
        s.NearRankReq = false;
        s.SEND_RANK_NEAR_LIST_REQ();
    }
    if (missing(PROTOCOL::REWARD_REQ)) {
        s.Reward = false;
        s.SEND_REWARD_REQ();
    }
    if (missing(PROTOCOL::MY_RANK_REQ))
        s.SEND_MY_RANK_REQ();
    if (missing(PROTOCOL::COUPON_REQ)) {
        record::SecurityPlayerPrefs::SetInt(key::CouponS, 0);
        s.CouponComplate();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Sink sink;
    static rank::CRankTitle* session = open_lobby(sink);
    if (rank::CRankTitle::current.get() != session)
        std::abort();
    ask_everything(*session);
    const std::size_t n = size < static_cast<std::size_t>(Kestrel::kPacketBufferSize)
                              ? size
                              : static_cast<std::size_t>(Kestrel::kPacketBufferSize);
    // The reader alone, then the dispatcher, on the buffer a connection would hand over.
    Kestrel::CPacket msg(std::span<const std::uint8_t>(data, n), {});
    (void)rank::parse_reply(msg.buffer());
    session->on_recv(msg);
    engine::runtime().step(0.0f);
    return 0;
}
