#pragma once
// The lobby as the game builds it, with its rank session connected to a loopback listener
// (127.0.0.1) that stands in for the rank server: the test reads the requests the client
// sent, frame by frame, and answers with frames written here by hand, independently of the
// client's packet code. Game time moves only when a test moves it (frames waiting for the
// socket threads are stepped with dt 0).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "lobby/lobby_frame.hpp"
#include "net/loopback_server.hpp"
#include "rank/rank_title.hpp"
#include "rank/rank_windows.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "scenes/lobby_rank.hpp"
#include "scenes/scenes.hpp"

namespace rank_test {

namespace key = record::StoredKey;
using Bytes = std::vector<std::uint8_t>;
using GameServer::PROTOCOL;
using record::SecurityPlayerPrefs;

// Little-endian fields of a hand-written frame.
class Fields {
  public:
    Fields& u8(std::uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    Fields& i16(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        b_.push_back(static_cast<std::uint8_t>(u));
        b_.push_back(static_cast<std::uint8_t>(u >> 8));
        return *this;
    }
    Fields& i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k)
            b_.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
        return *this;
    }
    Fields& str(std::string_view s) {
        i16(static_cast<std::int16_t>(s.size()));
        b_.insert(b_.end(), s.begin(), s.end());
        return *this;
    }
    // One list row: name, rating, kills, games, level.
    Fields& row(std::string_view name, std::int32_t rating, std::int32_t kills, std::int32_t games,
                std::int32_t level) {
        return str(name).i32(rating).i32(kills).i32(games).i32(level);
    }
    const Bytes& bytes() const { return b_; }

  private:
    Bytes b_;
};

// A whole frame: body length, id, fields.
inline Bytes frame(PROTOCOL id, const Fields& fields = Fields()) {
    Fields f;
    f.i16(static_cast<std::int16_t>(2 + fields.bytes().size())).i16(GameServer::id(id));
    for (const std::uint8_t b : fields.bytes())
        f.u8(b);
    return f.bytes();
}

// One request the client sent.
struct Sent {
    std::int16_t id = -1;
    Bytes fields;
    std::int32_t i32(std::size_t at) const {
        std::uint32_t u = 0;
        for (int k = 3; k >= 0; --k)
            u = (u << 8) | fields.at(at + static_cast<std::size_t>(k));
        return static_cast<std::int32_t>(u);
    }
};

inline std::int32_t stored(std::string_view name, std::int32_t default_value) {
    return SecurityPlayerPrefs::GetInt(name, default_value);
}

// A progress value, through the guarded write.
inline void progress(std::string_view name, std::int32_t value) {
    ASSERT_TRUE(record::SaveDataSc::SetInt(name, value)) << name;
}

// The stored progress no longer matches its checksum, so the next guarded write is refused
// and resets the progress.
inline void break_save_checksum() {
    record::SaveDataSc::SetInt(key::TrophyPoint, 0);
    SecurityPlayerPrefs::SetInt(key::TrophyPoint, 4);
}

// A fresh engine (a new device with an empty in-memory profile) whose rank session goes to
// 127.0.0.1:`rank_port`; the battle servers point where nothing listens.
inline void fresh_engine(const std::string& rank_port) {
    engine::testing::reset_engine();
    engine::app().set_system_language(engine::SystemLanguage::english);
    engine::set_console_echo(false);
    engine::set_log_echo(false);
    engine::settings().set_override("battle.port", "1");
    engine::settings().set_override("rank.host", "127.0.0.1");
    engine::settings().set_override("rank.port", rank_port);
    scenes::register_all();
}

// The lobby popup's text while it is open; empty while it is closed.
inline std::string popup() {
    const lobby::LobbyMsg* m = lobby::LobbyMsg::current.get();
    if (m == nullptr || m->Msgbtn.get() == nullptr || !m->Msgbtn.get()->active_self())
        return {};
    const engine::Text* t = m->msgtex.get();
    return t != nullptr ? t->text() : std::string();
}

inline void close_popup() {
    if (lobby::LobbyMsg* m = lobby::LobbyMsg::current.get(); m && m->Msgbtn.get())
        m->Msgbtn.get()->set_active(false);
}

class RankTest : public ::testing::Test {
  protected:
    void SetUp() override { fresh_engine(std::to_string(server_.port())); }
    void TearDown() override { engine::testing::reset_engine(); }

    // The lobby after its first frame, its rank session connected.
    void open_lobby() {
        ASSERT_TRUE(engine::runtime().load_scene_now(scenes::kLobbyScene));
        engine::testing::step_frames(1);
        ASSERT_NE(session(), nullptr);
        ASSERT_TRUE(wait([&] {
            return server_.accepted() >= 1 &&
                   session()->user_state() == rank::CRankTitle::USER_STATE::WAITING_MATCHING;
        })) << "the rank session did not connect";
    }

    static rank::CRankTitle* session() { return rank::CRankTitle::current.get(); }
    static rank::LobbyRankWindow& window() {
        return *engine::find_object_of_type<rank::LobbyRankWindow>(true);
    }

    // Frames with dt 0 until `done` holds (the socket threads need real time).
    bool wait(const std::function<bool()>& done) {
        return net_test::wait_until(done, [] { engine::testing::step_frames(1, 0.0f); });
    }

    // Every request the client sent so far, in order.
    std::vector<Sent> sent() const {
        const Bytes b = server_.received(0);
        std::vector<Sent> out;
        std::size_t at = 0;
        while (b.size() - at >= 4) {
            const std::size_t n = b[at] | (b[at + 1] << 8);
            if (b.size() - at - 2 < n)
                break;
            Sent s;
            s.id = static_cast<std::int16_t>(b[at + 2] | (b[at + 3] << 8));
            s.fields.assign(b.begin() + static_cast<long>(at + 4),
                            b.begin() + static_cast<long>(at + 2 + n));
            out.push_back(std::move(s));
            at += 2 + n;
        }
        return out;
    }
    std::vector<Sent> sent(PROTOCOL id) const {
        std::vector<Sent> out;
        for (Sent& s : sent()) {
            if (s.id == GameServer::id(id))
                out.push_back(std::move(s));
        }
        return out;
    }
    // Waits until `n` requests of `id` have arrived.
    bool wait_sent(PROTOCOL id, std::size_t n) {
        return wait([&] { return sent(id).size() >= n; });
    }

    // Sends one frame and waits until the session has been handed it.
    void reply(const Bytes& f) {
        const std::uint64_t before = session()->messages_received();
        ASSERT_TRUE(server_.send_to(0, f));
        ASSERT_TRUE(wait([&] { return session()->messages_received() > before; }));
    }
    void reply(PROTOCOL id, const Fields& fields = Fields()) { reply(frame(id, fields)); }

    net_test::LoopbackServer server_;
};

}  // namespace rank_test
