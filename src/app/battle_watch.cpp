/*
 * Follows the current battle from two sides and turns what changes into console lines and running
 * counters. The session's events report joins, departures, deaths and chat; the registry is polled
 * after every frame and compared with a remembered copy of each unit, which is how appearances,
 * moves, attacks and hit point changes are noticed. Both sides share that table of units by SN:
 * the poll fills it, the events name units from it and erase those that die or leave. A new
 * session clears the table, while the counters run on across battles.
 */
#include "app/battle_watch.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "battle/main_title.hpp"
#include "engine/connection.hpp"
#include "engine/log.hpp"
#include "engine/navigation.hpp"
#include "engine/ref.hpp"
#include "engine/time.hpp"
#include "net/network_manager.hpp"
#include "world/battle_manager.hpp"
#include "world/local_player.hpp"
#include "world/network_obj.hpp"
#include "world/object_state.hpp"

namespace app {

namespace {

// Units remembered for the console's lines; beyond this many no new one is remembered, so a
// server announcing endless units cannot grow the client's memory.
constexpr std::size_t kMaxKnown = 4096;
constexpr std::size_t kNameBytes = 48;

const char* kind_name(std::int32_t kind) {
    switch (kind) {
        case world::kKindMonster:
            return "monster";
        case world::kKindPlayer:
            return "player";
        case world::kKindResource:
            return "resource";
        case world::kKindUserObject:
            return "object";
        default:
            return "unit";
    }
}

// To be asked before a kind is used as an index, since a value outside the range would reach past
// the per-kind arrays.
bool valid_kind(std::int32_t kind) {
    return kind >= 0 && kind < world::kKinds;
}

}  // namespace

// Walks the text one character at a time and takes its length from the first byte, so a cut falls
// between characters: with max_bytes 4, three letters followed by a two-byte character give just
// the three letters, since 3 + 2 is over 4.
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
        // A last character whose bytes are not all there is dropped; reading it would run past the
        // end.
        if (i + len > text.size())
            break;
        if (out.size() + len > max_bytes)
            break;
        if (len == 1) {
            // A byte from 0x80 up that gets here is a continuation byte without its lead byte.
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
    // The session listened to, its events, and how many of its messages were counted.
    engine::Ref<battle::CMainTitle> session;
    std::vector<engine::Connection> listening;
    std::uint64_t session_messages = 0;
    bool connected = false;
    std::int32_t own_sn = -1;

    // A unit as the console last saw it.
    struct Known {
        std::int32_t kind = 0;
        std::int32_t level = 0;
        std::string name;
        engine::Ref<engine::Transform> target;
        engine::Vector3 destination{0.0f};
        std::int32_t hp = 0;
    };
    // Units seen in the registry, kept after a removal that is neither a death nor a leave
    // (a far unit culled comes back without being announced again).
    std::unordered_map<std::int32_t, Known> known;
    // Outlives both a unit's removal from the table and a change of session, so an SN that comes
    // back is not counted twice.
    std::unordered_set<std::int32_t> ever_seen;

    // Since the last status line.
    std::uint64_t moves = 0;
    std::uint64_t attacks = 0;
    std::uint64_t hits = 0;
    double last_status = 0.0;

    // The own unit is "you" only once the room is joined; until then own_sn is -1. A unit missing
    // from the table still gets a text from its SN, such as "unit #17", and a nameless monster one
    // such as "monster LV.3 #17".
    std::string describe(std::int32_t sn) const {
        if (sn == own_sn && own_sn >= 0)
            return "you";
        const auto it = known.find(sn);
        if (it == known.end())
            return fmt::format("unit #{}", sn);
        const Known& k = it->second;
        if (!k.name.empty())
            return fmt::format("{} {}", kind_name(k.kind), k.name);
        if (k.kind == world::kKindPlayer)
            return fmt::format("player #{}", sn);
        return fmt::format("{} LV.{} #{}", kind_name(k.kind), k.level, sn);
    }

    void listen(battle::CMainTitle& s);
    void look_at_units(const world::BattleManager& registry);
    void status(const world::BattleManager& registry);
};

// What belongs to the earlier session is reset before the new handlers are connected; otherwise
// units of the new battle could be described by old entries with the same SN. The status period
// starts afresh too, so the first status line comes a full period later.
void BattleWatch::State::listen(battle::CMainTitle& s) {
    session = engine::Ref<battle::CMainTitle>(&s);
    listening.clear();
    session_messages = 0;
    known.clear();
    own_sn = -1;
    last_status = engine::time().time_as_double();
    battle::SessionEvents& events = s.events;
    listening.push_back(events.version_checked.connect([](std::uint8_t verdict) {
        if (verdict == battle::CMainTitle::kVersionMatches) {
            engine::console_line("[net] version check passed");
        } else {
            engine::console_line(fmt::format("[net] version check failed (verdict {})", verdict));
        }
    }));
    listening.push_back(events.joined.connect([this](std::int32_t sn) {
        own_sn = sn;
        engine::console_line(
            fmt::format("[net] joined room {} as unit #{}", battle::CMainTitle::kRoom, sn));
    }));
    listening.push_back(events.player_left.connect([this](std::int32_t sn) {
        // A unit that is not in the table leaves without a line. The line is written before the
        // erase, which takes the name away.
        if (const auto it = known.find(sn); it != known.end()) {
            engine::console_line(fmt::format("[unit] {} left", describe(sn)));
            known.erase(it);
        }
    }));
    listening.push_back(events.unit_died.connect([this](std::int32_t dead, std::int32_t killer) {
        const auto it = known.find(dead);
        // Only a unit in the table counts as a death, and it is erased at the end, so a repeated
        // message for the same SN is passed over unless the poll has entered the unit again.
        if (it == known.end())
            return;
        ++counters.deaths;
        const std::string who = describe(dead);
        const char* verb = dead == own_sn ? "die" : "dies";
        if (known.contains(killer) || killer == own_sn) {
            engine::console_line(
                fmt::format("[unit] {} {}, killed by {}", who, verb, describe(killer)));
        } else {
            engine::console_line(fmt::format("[unit] {} {}", who, verb));
        }
        known.erase(it);
    }));
    listening.push_back(events.chat_line.connect([this](std::int32_t sn, const std::string& text) {
        ++counters.chat_lines;
        engine::console_line(fmt::format("[chat] {}: {}", describe(sn), printable(text)));
    }));
}

// The first look at a unit makes its entry and prints where it stands; later looks count what
// differs and then overwrite the entry, so a change is counted once. Two strikes between two looks
// show as a single hit.
void BattleWatch::State::look_at_units(const world::BattleManager& registry) {
    const world::LocalPlayer* me = registry.myPlayer.get();
    const engine::Transform* own = me != nullptr ? &me->transform() : nullptr;
    for (const engine::Ref<world::NetworkObj>& ref : registry.GetPlayerList()) {
        const world::NetworkObj* unit = ref.get();
        if (unit == nullptr || !valid_kind(unit->ObjType))
            continue;
        const std::int32_t sn = unit->GetSN();
        const world::ObjectState* state = unit->objstate.get();
        const engine::NavMeshAgent* nav = unit->m_Nav.get();
        const std::int32_t hp = state != nullptr ? state->currentHp : 0;
        const engine::Vector3 destination = nav != nullptr ? nav->destination() : engine::Vector3{};
        auto it = known.find(sn);
        if (it == known.end()) {
            // With a full table a new unit is neither shown nor counted, but it is tried again on
            // the next look.
            if (known.size() >= kMaxKnown)
                continue;
            it = known
                     .emplace(
                         sn, Known{unit->ObjType, unit->m_Level, {}, unit->target, destination, hp})
                     .first;
            if (ever_seen.insert(sn).second) {
                ++counters.units_seen;
                ++counters.units_by_kind[static_cast<std::size_t>(unit->ObjType)];
            }
            const engine::Vector3 at = unit->transform().position();
            // The name is filled in further down, so another player appears under its number, as
            // in "player #12", and goes by its name, if it has one, from then on.
            engine::console_line(fmt::format("[unit] {} {} at ({:.1f}, {:.1f})", describe(sn),
                                             sn == own_sn ? "appear" : "appears", at.x, at.z));
        } else {
            Known& k = it->second;
            k.kind = unit->ObjType;
            k.level = unit->m_Level;
            // Moves and attacks are those of the others only. A change of hit points further down
            // counts for the own player too, and healing counts like damage.
            if (unit != me) {
                if (destination != k.destination)
                    ++moves;
                // Letting go of a target is no attack, but it is remembered, so taking the same
                // target again counts anew.
                if (unit->target.get() != k.target.get() && unit->target.get() != nullptr) {
                    ++attacks;
                    if (own != nullptr && unit->target.get() == own)
                        engine::console_line(fmt::format("[fight] {} attacks you", describe(sn)));
                }
            }
            if (hp != k.hp)
                ++hits;
            k.target = unit->target;
            k.destination = destination;
            k.hp = hp;
        }
        // Players carry the names the server gave them.
        if (unit->ObjType == world::kKindPlayer && state != nullptr && !state->UnitName.empty())
            it->second.name = printable(state->UnitName, kNameBytes);
    }
}

void BattleWatch::State::status(const world::BattleManager& registry) {
    std::array<std::size_t, world::kKinds> kinds{};
    std::size_t units = 0;
    for (const engine::Ref<world::NetworkObj>& ref : registry.GetPlayerList()) {
        const world::NetworkObj* unit = ref.get();
        if (unit == nullptr || unit->GetSN() == own_sn)
            continue;
        // Counted before the kind is checked, so the total can exceed the sum of the four kinds.
        ++units;
        if (valid_kind(unit->ObjType))
            ++kinds[static_cast<std::size_t>(unit->ObjType)];
    }
    std::string you;
    if (const world::LocalPlayer* me = registry.myPlayer.get()) {
        if (const world::ObjectState* hp = me->objstate.get())
            you = fmt::format("; you: hp {}/{}", hp->currentHp, hp->maxHp);
    }
    engine::console_line(fmt::format(
        "[world] {} units in view ({} monsters, {} players, {} resources, {} objects); last "
        "{:.0f} s: {} moves, {} attacks, {} hits{}",
        units, kinds[world::kKindMonster], kinds[world::kKindPlayer], kinds[world::kKindResource],
        kinds[world::kKindUserObject], kStatusPeriod, moves, attacks, hits, you));
    moves = attacks = hits = 0;
}

BattleWatch::BattleWatch() : state_(std::make_unique<State>()) {}

BattleWatch::~BattleWatch() = default;

const BattleCounters& BattleWatch::counters() const {
    return state_->counters;
}

void BattleWatch::after_frame() {
    State& s = *state_;
    battle::CMainTitle* session = battle::CMainTitle::current.get();
    if (session == nullptr) {
        // Leaving the battle clears the connected flag without a line, so a lost connection is
        // announced only while its session is still there.
        s.session.reset();
        s.listening.clear();
        s.connected = false;
        return;
    }
    if (s.session.get() != session)
        s.listen(*session);  // a new battle: nothing known from an earlier one
    // Only the messages since the last frame are added. A new session is counted from 0: with 7
    // messages at the first look 7 are added, and with 10 at the next, 3.
    s.counters.messages += session->messages_received() - s.session_messages;
    s.session_messages = session->messages_received();

    const Kestrel::CNetworkManager* manager = session->network_manager();
    if (manager == nullptr)
        return;
    const bool connected = manager->is_connected();
    if (connected && !s.connected)
        engine::console_line("[net] connected to the battle server");
    if (!connected && s.connected)
        engine::console_line("[net] connection lost");
    s.connected = connected;

    const world::BattleManager* registry = world::BattleManager::current.get();
    if (registry != nullptr)
        s.look_at_units(*registry);

    const double now = engine::time().time_as_double();
    if (now - s.last_status < kStatusPeriod)
        return;
    // Moved on even when no line follows, so without a connection the next try comes a full period
    // later.
    s.last_status = now;
    if (registry != nullptr && s.connected)
        s.status(*registry);
}

}  // namespace app
