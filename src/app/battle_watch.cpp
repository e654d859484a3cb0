#include "app/battle_watch.hpp"

#include <algorithm>
#include <array>
#include <span>

#include <fmt/format.h>

#include "battle/dispatcher_reader.hpp"
#include "battle/main_title.hpp"
#include "engine/log.hpp"
#include "engine/time.hpp"
#include "net/client_service.hpp"
#include "net/network_manager.hpp"
#include "player/my_player.hpp"
#include "protocol/protocol.hpp"
#include "world/battle_manager.hpp"
#include "world/network_obj.hpp"
#include "world/object_state.hpp"

namespace app {

namespace {

using IronmereGameServer::PROTOCOL;

constexpr std::int16_t id_of(PROTOCOL p) {
    return static_cast<std::int16_t>(p);
}

// Names kept for chat lines and notices; beyond this many the oldest are not replaced, so a
// server naming endless units cannot grow the client's memory.
constexpr std::size_t kMaxNames = 4096;
constexpr std::size_t kNameBytes = 48;

const char* kind_name(std::int32_t kind) {
    switch (kind) {
        case 0:
            return "monster";
        case 1:
            return "player";
        case 2:
            return "resource";
        case 3:
            return "object";
        default:
            return "unit";
    }
}

std::int32_t read_i32_at(const Kestrel::PacketBuffer& b, std::size_t at) {
    const std::uint32_t v =
        static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
        static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    return static_cast<std::int32_t>(v);
}

std::int16_t read_i16_at(const Kestrel::PacketBuffer& b, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<std::uint16_t>(b[at]) | static_cast<std::uint16_t>(b[at + 1]) << 8));
}

}  // namespace

std::string printable(std::string_view text, std::size_t max_bytes) {
    std::string out;
    out.reserve(std::min(text.size(), max_bytes));
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        if (c >= 0xF0) {
            len = 4;
        } else if (c >= 0xE0) {
            len = 3;
        } else if (c >= 0xC0) {
            len = 2;
        }
        if (i + len > text.size())
            break;
        if (out.size() + len > max_bytes)
            break;
        if (len == 1) {
            out.push_back(c < 0x20 || c == 0x7F || c >= 0x80 ? '?' : static_cast<char>(c));
        } else if (len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out.push_back('?');  // C1 control characters
        } else {
            out.append(text.substr(i, len));
        }
        i += len;
    }
    return out;
}

struct BattleWatch::State {
    BattleCounters counters;
    std::vector<engine::Ref<KestrelClient::CKestrelClientService>> attached;
    bool connected = false;

    struct Known {
        std::int32_t kind = 0;
        std::int32_t level = 0;
    };
    std::unordered_map<std::int32_t, Known> known;
    std::unordered_set<std::int32_t> ever_seen;
    std::unordered_map<std::int32_t, std::string> names;
    std::int32_t own_sn = -1;

    // Since the last status line.
    std::uint64_t moves = 0;
    std::uint64_t attacks = 0;
    std::uint64_t hits = 0;
    double last_status = 0.0;
    bool had_session = false;

    Kestrel::CPacket scratch;

    std::string describe(std::int32_t sn) const {
        if (sn == own_sn && own_sn >= 0)
            return "you";
        auto it = known.find(sn);
        if (auto n = names.find(sn); n != names.end() && !n->second.empty()) {
            return fmt::format("{} {}", it != known.end() ? kind_name(it->second.kind) : "player",
                               n->second);
        }
        if (it == known.end())
            return fmt::format("unit #{}", sn);
        if (it->second.kind == 1)
            return fmt::format("player #{}", sn);
        return fmt::format("{} LV.{} #{}", kind_name(it->second.kind), it->second.level, sn);
    }

    void on_message(const Kestrel::CPacket& msg);
    void on_fields(std::int16_t id, battle::BodyReader& in);
};

void BattleWatch::State::on_message(const Kestrel::CPacket& msg) {
    ++counters.messages;
    const Kestrel::PacketBuffer& b = msg.buffer();
    const std::int16_t length = read_i16_at(b, 0);
    if (length < 2)
        return;
    const std::int16_t id = read_i16_at(b, 2);
    // The frequent messages are counted from fixed offsets; a count is limited to the rows
    // the body can hold.
    switch (id) {
        case id_of(PROTOCOL::MOVING_USER_REQ):
            ++moves;
            return;
        case id_of(PROTOCOL::MOVING_USER_ARRAY_REQ):
        case id_of(PROTOCOL::SETHP_ARRAY_REQ): {
            if (length < 6)
                return;
            const bool hp_rows = id == id_of(PROTOCOL::SETHP_ARRAY_REQ);
            const std::int64_t row_bytes = hp_rows ? 8 : 12;
            const std::int64_t rows =
                std::clamp<std::int64_t>(read_i32_at(b, 4), 0, (length - 6) / row_bytes);
            (hp_rows ? hits : moves) += static_cast<std::uint64_t>(rows);
            return;
        }
        case id_of(PROTOCOL::SETHP_REQ):
        case id_of(PROTOCOL::HPUP_REQ):
            ++hits;
            return;
        case id_of(PROTOCOL::PROGRAM_VER_REQ):
        case id_of(PROTOCOL::ROOM_CONNECT_OK):
        case id_of(PROTOCOL::ROOM_EXIT_OTHER):
        case id_of(PROTOCOL::ATTACKSTART_REQ):
        case id_of(PROTOCOL::USERINFO_REQ):
        case id_of(PROTOCOL::OBJECT_DIE_REQ):
        case id_of(PROTOCOL::CHAT_MSG_REQ):
        case id_of(PROTOCOL::USERID_REQ):
            break;
        default:
            return;
    }
    // The rest are read field by field from a copy, within the body.
    try {
        scratch.overwrite(std::span<const std::uint8_t>(b), Kestrel::Defines::HEADERSIZE);
        battle::BodyReader in(scratch);
        in.pop_protocol_id();
        on_fields(id, in);
    } catch (const Kestrel::PacketError&) {
        // A malformed message shows nothing; the dispatcher has dealt with it.
    }
}

void BattleWatch::State::on_fields(std::int16_t id, battle::BodyReader& in) {
    world::BattleManager* registry = world::BattleManager::current.get();
    switch (id) {
        case id_of(PROTOCOL::PROGRAM_VER_REQ): {
            const std::uint8_t verdict = in.pop_byte();
            if (verdict == battle::CMainTitle::kVersionMatches) {
                engine::console_line("[net] version check passed");
            } else {
                engine::console_line(
                    fmt::format("[net] version check failed (verdict {})", verdict));
            }
            break;
        }
        case id_of(PROTOCOL::ROOM_CONNECT_OK): {
            own_sn = in.pop_int32();
            engine::console_line(
                fmt::format("[net] joined room {} as unit #{}", battle::CMainTitle::kRoom, own_sn));
            break;
        }
        case id_of(PROTOCOL::ROOM_EXIT_OTHER): {
            const std::int32_t sn = in.pop_int32();
            if (auto it = known.find(sn); it != known.end()) {
                engine::console_line(fmt::format("[unit] {} left", describe(sn)));
                known.erase(it);
            }
            break;
        }
        case id_of(PROTOCOL::ATTACKSTART_REQ): {
            const std::int32_t sn = in.pop_int32();
            const std::int32_t target = in.pop_int32();
            if (target < 0 || !known.contains(sn))
                break;
            ++attacks;
            if (target == own_sn)
                engine::console_line(fmt::format("[fight] {} attacks you", describe(sn)));
            break;
        }
        case id_of(PROTOCOL::USERINFO_REQ): {
            const std::int32_t sn = in.pop_int32();
            const std::int32_t kind = in.pop_int32();
            in.pop_int32();  // hit points
            in.pop_int32();  // maximum
            const float x = in.pop_float();
            const float z = in.pop_float();
            in.pop_int32();  // target
            const std::int32_t level = in.pop_int32();
            if (registry == nullptr || kind < 0 || kind > 3)
                break;
            world::NetworkObj* unit = registry->FindUser(sn);
            if (unit == nullptr || known.contains(sn))
                break;
            known[sn] = Known{kind, level};
            if (ever_seen.insert(sn).second) {
                ++counters.units_seen;
                ++counters.units_by_kind[kind];
            }
            if (sn == own_sn) {
                engine::console_line(fmt::format("[unit] you appear at ({:.1f}, {:.1f})", x, z));
            } else {
                engine::console_line(
                    fmt::format("[unit] {} appears at ({:.1f}, {:.1f})", describe(sn), x, z));
            }
            break;
        }
        case id_of(PROTOCOL::OBJECT_DIE_REQ): {
            const std::int32_t dead = in.pop_int32();
            const std::int32_t killer = in.pop_int32();
            auto it = known.find(dead);
            if (it == known.end())
                break;
            ++counters.deaths;
            const std::string who = describe(dead);
            if (known.contains(killer) || killer == own_sn) {
                engine::console_line(fmt::format("[unit] {} {}, killed by {}", who,
                                                 dead == own_sn ? "die" : "dies",
                                                 describe(killer)));
            } else {
                engine::console_line(
                    fmt::format("[unit] {} {}", who, dead == own_sn ? "die" : "dies"));
            }
            known.erase(it);
            break;
        }
        case id_of(PROTOCOL::CHAT_MSG_REQ): {
            const std::int32_t sn = in.pop_int32();
            const std::string text = in.pop_string();
            ++counters.chat_lines;
            engine::console_line(fmt::format("[chat] {}: {}", describe(sn), printable(text)));
            break;
        }
        case id_of(PROTOCOL::USERID_REQ): {
            const std::int32_t sn = in.pop_int32();
            const std::string name = printable(in.pop_string(), kNameBytes);
            if (names.size() < kMaxNames || names.contains(sn))
                names[sn] = name;
            break;
        }
        default:
            break;
    }
}

BattleWatch::BattleWatch() : state_(std::make_shared<State>()) {}

BattleWatch::~BattleWatch() = default;

const BattleCounters& BattleWatch::counters() const {
    return state_->counters;
}

void BattleWatch::after_frame() {
    State& s = *state_;
    battle::CMainTitle* session = battle::CMainTitle::current.get();
    if (session == nullptr) {
        s.had_session = false;
        s.connected = false;
        return;
    }
    if (!s.had_session) {
        // A new battle: nothing known from an earlier one.
        s.had_session = true;
        s.known.clear();
        s.own_sn = -1;
        s.last_status = engine::time().time_as_double();
    }
    Kestrel::CNetworkManager* manager = session->network_manager();
    if (manager == nullptr)
        return;

    std::erase_if(s.attached, [](const auto& r) { return r.get() == nullptr; });
    if (KestrelClient::CKestrelClientService* service = manager->gameserver.get()) {
        const bool known_service =
            std::any_of(s.attached.begin(), s.attached.end(),
                        [service](const auto& r) { return r.get() == service; });
        if (!known_service) {
            s.attached.emplace_back(service);
            const std::weak_ptr<State> weak = state_;
            service->add_message_handler([weak](Kestrel::CPacket& msg) {
                if (auto st = weak.lock())
                    st->on_message(msg);
            });
        }
    }

    const bool connected = manager->is_connected();
    if (connected && !s.connected)
        engine::console_line("[net] connected to the battle server");
    if (!connected && s.connected)
        engine::console_line("[net] connection lost");
    s.connected = connected;

    const double now = engine::time().time_as_double();
    if (now - s.last_status < kStatusPeriod)
        return;
    s.last_status = now;
    world::BattleManager* registry = world::BattleManager::current.get();
    if (registry == nullptr || !s.connected)
        return;
    std::array<std::size_t, 4> kinds{};
    std::size_t units = 0;
    for (const auto& ref : registry->GetPlayerList()) {
        const world::NetworkObj* unit = ref.get();
        if (unit == nullptr || unit->m_SN == s.own_sn)
            continue;
        ++units;
        if (unit->ObjType >= 0 && unit->ObjType < 4)
            ++kinds[static_cast<std::size_t>(unit->ObjType)];
    }
    std::string you;
    if (const world::LocalPlayer* me = registry->myPlayer.get()) {
        if (const world::ObjectState* hp = me->objstate.get())
            you = fmt::format("; you: hp {}/{}", hp->currentHp, hp->maxHp);
    }
    engine::console_line(
        fmt::format("[world] {} units in view ({} monsters, {} players, {} resources, {} objects); "
                    "last {:.0f} s: {} moves, "
                    "{} attacks, {} hits{}",
                    units, kinds[0], kinds[1], kinds[2], kinds[3], kStatusPeriod, s.moves,
                    s.attacks, s.hits, you));
    s.moves = s.attacks = s.hits = 0;
}

}  // namespace app
