#include "world.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "frame.hpp"
#include "ids.hpp"

namespace battle_server {

namespace {

constexpr std::size_t kMoveRowsPerFrame = (kMaxFrame - 8) / 12;
constexpr std::size_t kHpRowsPerFrame = (kMaxFrame - 8) / 8;
constexpr std::size_t kNameBytes = 48;
constexpr float kMapMin = 0, kMapMax = 800;
constexpr double kAiStep = 0.5;
constexpr int kMonsterLevels = 15;

bool finite_in_map(float x, float z) {
    return std::isfinite(x) && std::isfinite(z) && x >= kMapMin - 200 && x <= kMapMax + 200 &&
           z >= kMapMin - 200 && z <= kMapMax + 200;
}

float distance(float ax, float az, float bx, float bz) {
    return std::hypot(ax - bx, az - bz);
}

std::int32_t clamp32(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

Frame hp_frame(std::int16_t id, std::int32_t sn, std::int32_t hp) {
    return FrameWriter(id).i32(sn).i32(hp).finish();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Outbox

void Outbox::push(Frame frame) {
    if (frame.empty())
        return;
    bytes_ += frame.size() + kFrameOverhead;
    fifo_.push_back(std::move(frame));
}

void Outbox::move(std::int32_t sn, float x, float z) {
    auto [it, added] = moves_.try_emplace(sn, x, z);
    if (added) {
        order_.push_back(sn);
    } else {
        it->second = {x, z};
    }
}

bool Outbox::pop(Frame& out) {
    bool take_moves = !order_.empty() && (fifo_.empty() || moves_turn_);
    moves_turn_ = !moves_turn_;
    if (!take_moves) {
        if (fifo_.empty())
            return false;
        out = std::move(fifo_.front());
        fifo_.pop_front();
        bytes_ -= out.size() + kFrameOverhead;
        return true;
    }
    if (order_.size() == 1) {
        auto sn = order_.front();
        auto [x, z] = moves_.at(sn);
        out = FrameWriter(msg::MOVING_USER).i32(sn).f32(x).f32(z).finish();
        order_.clear();
        moves_.clear();
        return true;
    }
    std::size_t n = std::min(order_.size(), kMoveRowsPerFrame);
    FrameWriter w(msg::MOVING_USER_ARRAY);
    w.i32(static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        auto sn = order_.front();
        order_.pop_front();
        auto [x, z] = moves_.at(sn);
        moves_.erase(sn);
        w.i32(sn).f32(x).f32(z);
    }
    out = w.finish();
    return true;
}

// ---------------------------------------------------------------------------------------
// World

World::World(const WorldConfig& config) : cfg_(config), rng_(config.seed) {
    const int lowest = std::clamp(cfg_.monster_level_min, 1, kMonsterLevels);
    const int highest = std::clamp(cfg_.monster_level_max, lowest, kMonsterLevels);
    for (int i = 0; i < cfg_.monsters; ++i)
        spawn(Kind::monster, lowest + i % (highest - lowest + 1));
    for (int i = 0; i < cfg_.resources; ++i)
        spawn(Kind::resource, i % 6 + 1);
}

float World::rand_float(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

int World::rand_int(int lo, int hi_excl) {
    if (hi_excl <= lo)
        return lo;
    return std::uniform_int_distribution<int>(lo, hi_excl - 1)(rng_);
}

void World::spawn_spot(Kind kind, std::int32_t level, float& x, float& z) {
    if (cfg_.crowd > 0) {
        x = 185 + rand_float(-cfg_.crowd, cfg_.crowd);
        z = 185 + rand_float(-cfg_.crowd, cfg_.crowd);
        return;
    }
    // The same regions in which the client itself re-rolls a unit of this kind and level.
    int z_lo = 80, z_hi = 720;
    if (kind == Kind::monster) {
        if (level == 1 || level == 7) {
            z_hi = 500;
        } else if (level == 3 || level == 9) {
            z_lo = 350;
        } else if (!(level == 2 || level == 6 || level == 8)) {
            z_lo = 400;
        }
    } else if (kind == Kind::resource) {
        switch (level) {
            case 1:
                z_hi = 300;
                break;
            case 2:
            case 3:
                z_hi = 300;
                break;
            case 4:
                z_hi = 600;
                break;
            case 5:
                z_lo = 400;
                break;
            case 6:
                z_lo = 500;
                break;
            default:
                break;
        }
    } else if (kind == Kind::player) {
        x = static_cast<float>(rand_int(100, 720));
        z = static_cast<float>(rand_int(100, 270));
        return;
    }
    x = static_cast<float>(rand_int(80, 720));
    z = static_cast<float>(rand_int(z_lo, z_hi));
}

std::int32_t World::spawn(Kind kind, std::int32_t level) {
    Unit u;
    u.sn = next_sn_++;
    u.kind = kind;
    u.level = level;
    if (kind == Kind::monster) {
        u.max_hp = 40 * level + 20;
    } else {
        u.max_hp = 20 + 10 * level;
    }
    u.hp = u.max_hp;
    spawn_spot(kind, level, u.x, u.z);
    u.home_x = u.x;
    u.home_z = u.z;
    u.timer = rand_float(0.5f, 4.0f);
    units_[u.sn] = u;
    return u.sn;
}

const Unit* World::unit(std::int32_t sn) const {
    auto it = units_.find(sn);
    return it == units_.end() ? nullptr : &it->second;
}

const Player* World::player(ClientId id) const {
    auto it = players_.find(id);
    return it == players_.end() ? nullptr : &it->second;
}

std::vector<std::int32_t> World::units_of(Kind kind) const {
    std::vector<std::int32_t> out;
    for (const auto& [sn, u] : units_)
        if (u.kind == kind)
            out.push_back(sn);
    return out;
}

std::int32_t World::game_time() const {
    return static_cast<std::int32_t>(std::fmod(now_, 360.0));
}

Player* World::owner(const Unit& u) {
    if (u.kind != Kind::player)
        return nullptr;
    auto it = players_.find(u.client);
    return it == players_.end() ? nullptr : &it->second;
}

std::int32_t World::player_max_hp(const Player& p) const {
    std::int64_t hea = std::clamp<std::int64_t>(p.stats[3], 0, 1000);
    std::int64_t lv = std::clamp<std::int64_t>(p.level, 1, 1000);
    return clamp32(100 + 10 * hea + 5 * (lv - 1), 1, 1000000);
}

void World::send(Player& p, Frame frame) {
    p.outbox.push(std::move(frame));
}

bool World::chat_allowed(Player& p) {
    p.chat_tokens = std::min(cfg_.chat_burst,
                             p.chat_tokens + (now_ - p.chat_refilled_at) * cfg_.chat_per_second);
    p.chat_refilled_at = now_;
    if (p.chat_tokens < 1.0) {
        ++p.chat_dropped;
        return false;
    }
    p.chat_tokens -= 1.0;
    return true;
}

void World::send_room(const Frame& frame, ClientId except) {
    if (frame.empty())
        return;
    for (auto& [id, p] : players_)
        if (id != except && p.sn >= 0)
            p.outbox.push(frame);
}

void World::send_near(std::int32_t about, const Frame& frame, ClientId except) {
    const Unit* u = unit(about);
    if (frame.empty() || u == nullptr)
        return;
    for (auto& [id, p] : players_) {
        if (id == except || p.sn < 0)
            continue;
        const Unit* me = p.sn == about ? u : unit(p.sn);
        if (me != nullptr && distance(me->x, me->z, u->x, u->z) <= cfg_.view_radius)
            p.outbox.push(frame);
    }
}

Frame World::userinfo_frame(const Unit& u) const {
    return FrameWriter(msg::USERINFO)
        .i32(u.sn)
        .i32(static_cast<std::int32_t>(u.kind))
        .i32(u.hp)
        .i32(u.max_hp)
        .f32(u.x)
        .f32(u.z)
        .i32(u.target)
        .i32(u.level)
        .finish();
}

Frame World::userid_frame(const Player& p) const {
    FrameWriter w(msg::USERID);
    w.i32(p.sn).str(p.name).i32(p.team);
    return w.finish();
}

void World::describe(Player& to, const Unit& u) {
    send(to, userinfo_frame(u));
    if (Player* o = owner(u)) {
        if (!o->name.empty())
            send(to, userid_frame(*o));
        FrameWriter w(msg::ITEM_EQUIP_ALL);
        w.i32(u.sn);
        for (auto item : o->equip)
            w.u8(item);
        send(to, w.finish());
    }
}

void World::connect(ClientId id) {
    Player p;
    p.id = id;
    p.connected_at = now_;
    p.chat_tokens = cfg_.chat_burst;
    p.chat_refilled_at = now_;
    players_.emplace(id, std::move(p));
}

void World::disconnect(ClientId id) {
    auto it = players_.find(id);
    if (it == players_.end())
        return;
    leave(it->second, false);
    players_.erase(it);
}

bool World::close_requested(ClientId id) const {
    auto it = players_.find(id);
    return it != players_.end() && it->second.close_requested;
}

std::string World::drop_reason(ClientId id) const {
    auto it = players_.find(id);
    if (it == players_.end())
        return {};
    const Player& p = it->second;
    if (p.outbox.pending_bytes() > cfg_.outbox_bytes)
        return fmt::format("it does not read: {} bytes wait for it", p.outbox.pending_bytes());
    if (!p.asked_version && cfg_.hello_timeout > 0 && now_ - p.connected_at >= cfg_.hello_timeout)
        return fmt::format("it sent no version request in {} s", cfg_.hello_timeout);
    return {};
}

void World::leave(Player& p, bool orderly) {
    if (p.sn < 0)
        return;
    std::int32_t sn = p.sn;
    bool had_unit = units_.erase(sn) > 0;
    p.sn = -1;
    p.alive = false;
    p.in_view.clear();
    if (!had_unit)
        return;
    // An orderly exit removes the unit at once; a dropped connection lets the others'
    // clients count the unit down.
    send_room(orderly ? FrameWriter(msg::ROOM_EXIT_OTHER).i32(sn).finish()
                      : FrameWriter(msg::USEROBJ_OUT).i32(sn).finish(),
              p.id);
    for (auto& [usn, u] : units_) {
        if (u.target == sn) {
            u.target = -1;
            send_near(usn, FrameWriter(msg::ATTACKSTART).i32(usn).i32(-1).finish());
        }
    }
}

void World::on_version(Player& p, std::span<const std::uint8_t> body) {
    FrameReader r(body);
    auto v = r.i16();
    std::uint8_t verdict = 0;
    if (cfg_.verdict >= 0) {
        verdict = static_cast<std::uint8_t>(cfg_.verdict);
    } else {
        verdict = (v && *v == cfg_.version) ? 1 : 0;
    }
    p.version_ok = verdict == 1;
    send(p, FrameWriter(msg::PROGRAM_VER).u8(verdict).finish());
}

void World::on_join(Player& p, std::int32_t room) {
    if (p.sn >= 0) {
        send(p, FrameWriter(msg::ROOM_CONNECT_OK).i32(p.sn).finish());
        return;
    }
    std::size_t in_room = 0;
    for (const auto& [id, other] : players_)
        if (other.sn >= 0)
            ++in_room;
    if (!p.version_ok || cfg_.room_full || room != 0 ||
        in_room >= static_cast<std::size_t>(std::max(cfg_.room_size, 0))) {
        send(p, FrameWriter(msg::ROOM_CONNECT_FAILED).finish());
        return;
    }
    Unit u;
    u.sn = next_sn_++;
    u.kind = Kind::player;
    u.level = p.level;
    u.client = p.id;
    spawn_spot(Kind::player, 1, u.x, u.z);
    u.home_x = u.x;
    u.home_z = u.z;
    p.sn = u.sn;
    p.alive = true;
    u.max_hp = player_max_hp(p);
    u.hp = u.max_hp;
    units_[u.sn] = u;
    send(p, FrameWriter(msg::ROOM_CONNECT_OK).i32(u.sn).finish());
    send_near(u.sn,
              FrameWriter(msg::ROOM_CONNECT_OTHER)
                  .i32(u.sn)
                  .i32(room)
                  .i32(static_cast<std::int32_t>(in_room + 1))
                  .f32(u.x)
                  .f32(u.z)
                  .finish(),
              p.id);
    send(p, FrameWriter(msg::GAMETIME).i32(game_time()).finish());
    if (countdown_started_) {
        auto left = static_cast<std::int32_t>(
            std::max(1.0, cfg_.countdown_seconds - (now_ - countdown_start_)));
        send(p, FrameWriter(msg::RESETTIME).i32(left).finish());
    }
}

void World::on_move(Player& p, float x, float z) {
    auto it = units_.find(p.sn);
    if (it == units_.end() || !finite_in_map(x, z))
        return;
    it->second.x = x;
    it->second.z = z;
    for (auto& [id, other] : players_) {
        if (id == p.id || other.sn < 0)
            continue;
        const Unit* me = unit(other.sn);
        if (!me || distance(me->x, me->z, x, z) > cfg_.view_radius)
            continue;
        other.outbox.move(p.sn, x, z);
        other.in_view.insert(p.sn);
    }
}

void World::damage(Player& attacker, std::int32_t target_sn, std::int32_t amount, bool array_reply,
                   std::vector<std::pair<std::int32_t, std::int32_t>>* rows) {
    auto it = units_.find(target_sn);
    const Unit* me = unit(attacker.sn);
    if (it == units_.end() || !me || target_sn == attacker.sn)
        return;
    Unit& t = it->second;
    if (distance(me->x, me->z, t.x, t.z) > 30)
        return;
    t.hp = std::max(0, t.hp - amount);
    if (array_reply && rows) {
        rows->emplace_back(t.sn, t.hp);
    } else {
        send_near(t.sn, hp_frame(msg::SETHP, t.sn, t.hp));
    }
    if (t.kind == Kind::monster && t.target < 0 && t.hp > 0) {
        t.target = attacker.sn;
        send_near(t.sn, FrameWriter(msg::ATTACKSTART).i32(t.sn).i32(attacker.sn).finish());
    }
}

void World::kill(std::int32_t dead_sn, std::int32_t killer_sn) {
    auto it = units_.find(dead_sn);
    if (it == units_.end())
        return;
    Unit dead = it->second;
    units_.erase(it);
    send_room(FrameWriter(msg::OBJECT_DIE).i32(dead_sn).i32(killer_sn).finish());

    std::string killer_name;
    if (auto kit = units_.find(killer_sn); kit != units_.end()) {
        if (Player* k = owner(kit->second)) {
            killer_name = k->name.empty() ? fmt::format("Player {}", k->sn) : k->name;
            switch (dead.kind) {
                case Kind::monster:
                    k->points += 10 * dead.level;
                    break;
                case Kind::player:
                    k->points += 50;
                    k->kills += 1;
                    break;
                case Kind::resource:
                    k->points += 2;
                    break;
                case Kind::built:
                    break;
            }
        } else if (kit->second.kind == Kind::monster) {
            killer_name = fmt::format("Monster LV.{}", kit->second.level);
        }
    }
    if (dead.kind == Kind::player) {
        if (Player* d = owner(dead)) {
            d->alive = false;
            if (!killer_name.empty()) {
                std::string dead_name = d->name.empty() ? fmt::format("Player {}", d->sn) : d->name;
                send_room(FrameWriter(msg::SERVER_MSG).str(killer_name).str(dead_name).finish());
            }
        }
    }
    for (auto& [sn, u] : units_) {
        if (u.target == dead_sn) {
            u.target = -1;
            send_near(sn, FrameWriter(msg::ATTACKSTART).i32(sn).i32(-1).finish());
        }
    }
    if (dead.kind == Kind::monster || dead.kind == Kind::resource)
        respawns_.push_back({now_ + 15, dead.kind, dead.level});
}

void World::on_respawn(Player& p, std::int32_t sn, float x, float z) {
    auto it = units_.find(sn);
    if (it == units_.end() || !finite_in_map(x, z))
        return;
    Unit& u = it->second;
    if (u.kind != Kind::monster && u.kind != Kind::resource)
        return;
    // A client without floor under a spot keeps asking; accept one move per unit a second.
    if (now_ < u.respawn_guard)
        return;
    u.respawn_guard = now_ + 1.0;
    u.x = u.home_x = x;
    u.z = u.home_z = z;
    u.target = -1;
    (void)p;
    for (auto& [id, other] : players_) {
        if (other.sn < 0)
            continue;
        const Unit* me = unit(other.sn);
        if (me && distance(me->x, me->z, x, z) <= cfg_.view_radius) {
            other.outbox.move(sn, x, z);
            other.in_view.insert(sn);
        } else {
            other.in_view.erase(sn);
        }
    }
}

void World::on_create_object(Player& p, std::int32_t kind) {
    if (kind != 7 && kind != 8)
        return;
    const Unit* me = unit(p.sn);
    if (!me)
        return;
    Unit u;
    u.sn = next_sn_++;
    u.kind = Kind::built;
    u.level = kind;
    u.max_hp = u.hp = 30;
    u.x = u.home_x = me->x + 1.5f;
    u.z = u.home_z = me->z;
    u.timer = 10;
    units_[u.sn] = u;
    // The bonfire is announced whole to everyone who can see it.
    for (auto& [id, other] : players_) {
        if (other.sn < 0)
            continue;
        const Unit* them = unit(other.sn);
        if (!them || distance(them->x, them->z, u.x, u.z) > cfg_.view_radius)
            continue;
        send(other, userinfo_frame(u));
        other.in_view.insert(u.sn);
    }
}

void World::receive(ClientId id, std::span<const std::uint8_t> body) {
    auto pit = players_.find(id);
    if (pit == players_.end())
        return;
    Player& p = pit->second;
    FrameReader r(body);
    auto mid = r.i16();
    if (!mid)
        return;
    if (*mid == msg::PROGRAM_VER) {
        p.asked_version = true;
        on_version(p, body.subspan(2));
        return;
    }
    if (*mid == msg::ROOM_CONNECT) {
        auto room = r.i32();
        if (room)
            on_join(p, *room);
        return;
    }
    if (p.sn < 0)
        return;  // everything else needs a player in the room
    if (*mid == msg::EXIT_GAME || *mid == msg::ROOM_EXIT) {
        leave(p, true);
        return;
    }
    if (*mid == msg::CHAT_MSG) {
        auto text = r.str();
        if (!text || !chat_allowed(p))
            return;
        // The relay adds the SN in front: cut the text at a character boundary to fit.
        std::size_t room = kMaxFrame - 4 - 4 - 2;
        send_near(p.sn,
                  FrameWriter(msg::CHAT_MSG).i32(p.sn).str(utf8_prefix(*text, room)).finish());
        return;
    }
    if (*mid == msg::ID_CHANGE) {
        auto name = r.str();
        auto level = r.i32();
        if (!name || !level)
            return;
        p.name = std::string(utf8_prefix(*name, kNameBytes));
        p.level = clamp32(*level, 1, 1000);
        if (auto it = units_.find(p.sn); it != units_.end())
            it->second.level = p.level;
        send_near(p.sn, userid_frame(p));
        return;
    }
    if (*mid == msg::TEAM_SEND) {
        auto team = r.i32();
        if (!team)
            return;
        p.team = *team;
        send_near(p.sn, userid_frame(p));
        return;
    }
    if (*mid == msg::USERINFO) {
        auto sn = r.i32();
        if (!sn)
            return;
        if (const Unit* u = unit(*sn)) {
            Unit copy = *u;
            describe(p, copy);
            p.in_view.insert(*sn);
        }
        return;
    }
    if (*mid == msg::GAMETIME) {
        send(p, FrameWriter(msg::GAMETIME).i32(game_time()).finish());
        return;
    }
    if (*mid == msg::ITEM_EQUIP) {
        auto slot = r.u8();
        auto item = r.u8();
        if (!slot || !item || *slot > 4 || *item > 38)
            return;
        p.equip[*slot] = *item;
        send_near(p.sn, FrameWriter(msg::ITEM_EQUIP).i32(p.sn).u8(*slot).u8(*item).finish());
        return;
    }
    if (*mid == msg::STATE_CHANGE) {
        std::array<std::int32_t, 6> stats{};
        for (auto& s : stats) {
            auto v = r.i32();
            if (!v)
                return;
            s = *v;
        }
        p.stats = stats;
        if (auto it = units_.find(p.sn); it != units_.end()) {
            it->second.max_hp = player_max_hp(p);
            it->second.hp = std::min(it->second.hp, it->second.max_hp);
        }
        return;
    }
    if (*mid == msg::LEVEL_UP) {
        auto level = r.i32();
        if (!level)
            return;
        p.level = clamp32(*level, 1, 1000);
        if (auto it = units_.find(p.sn); it != units_.end()) {
            it->second.level = p.level;
            it->second.max_hp = player_max_hp(p);
        }
        return;
    }
    if (!p.alive)
        return;  // the dead only talk, equip and leave
    auto mine = units_.find(p.sn);
    if (mine == units_.end())
        return;
    Unit& me = mine->second;
    switch (*mid) {
        case msg::MOVING_USER: {
            auto sn = r.i32();
            auto x = r.f32();
            auto z = r.f32();
            if (sn && x && z && *sn == p.sn)
                on_move(p, *x, *z);
            return;
        }
        case msg::ATTACKSTART: {
            auto target = r.i32();
            if (!target)
                return;
            me.target = *target;
            send_near(p.sn, FrameWriter(msg::ATTACKSTART).i32(p.sn).i32(*target).finish(), p.id);
            return;
        }
        case msg::ANIMSEND: {
            auto index = r.u8();
            if (!index)
                return;
            send_near(p.sn, FrameWriter(msg::ANIMSEND).i32(p.sn).u8(*index).finish(), p.id);
            return;
        }
        case msg::SETHP:
        case msg::SETHP_SKILL: {
            auto target = r.i32();
            if (!target)
                return;
            std::int64_t str = std::clamp<std::int64_t>(p.stats[0], 0, 200);
            auto amount =
                static_cast<std::int32_t>((10 + str) * (*mid == msg::SETHP_SKILL ? 2 : 1));
            damage(p, *target, amount, false, nullptr);
            auto it = units_.find(*target);
            if (it != units_.end() && it->second.hp <= 0)
                kill(*target, p.sn);
            return;
        }
        case msg::SETHP_ARRAY: {
            auto count = r.i32();
            if (!count || *count <= 0)
                return;
            auto n = std::min<std::size_t>(static_cast<std::size_t>(*count),
                                           std::min<std::size_t>(r.remaining() / 4, 64));
            std::vector<std::pair<std::int32_t, std::int32_t>> rows;
            std::vector<std::int32_t> targets;
            for (std::size_t i = 0; i < n; ++i)
                targets.push_back(*r.i32());
            std::int64_t str = std::clamp<std::int64_t>(p.stats[0], 0, 200);
            for (auto t : targets)
                damage(p, t, static_cast<std::int32_t>(5 + str / 2), true, &rows);
            if (!rows.empty()) {
                FrameWriter w(msg::SETHP_ARRAY);
                w.i32(static_cast<std::int32_t>(rows.size()));
                for (auto [sn, hp] : rows)
                    w.i32(sn).i32(hp);
                send_room(w.finish());
            }
            for (auto [sn, hp] : rows)
                if (hp <= 0)
                    kill(sn, p.sn);
            return;
        }
        case msg::SETHP_ME: {
            auto att = r.i32();
            if (!att)
                return;
            const Unit* m = unit(*att);
            if (!m || m->kind != Kind::monster || distance(m->x, m->z, me.x, me.z) > 20)
                return;
            me.hp = std::max(0, me.hp - (3 + 2 * std::clamp(m->level, 0, 100)));
            send_near(me.sn, hp_frame(msg::SETHP, me.sn, me.hp));
            if (me.hp <= 0)
                kill(me.sn, *att);
            return;
        }
        case msg::HPUP: {
            auto step = r.i32();
            if (!step || *step == 0)
                return;
            std::int32_t amount = std::max(1, me.max_hp / 20);
            me.hp = std::clamp(*step > 0 ? me.hp + amount : me.hp - amount, 0, me.max_hp);
            send_near(me.sn, hp_frame(msg::HPUP, me.sn, me.hp));
            if (me.hp <= 0)
                kill(me.sn, -1);
            return;
        }
        case msg::SELF_HPDOWN: {
            auto sn = r.i32();
            if (!sn)
                return;
            auto it = units_.find(*sn);
            if (it == units_.end() || it->second.kind != Kind::built ||
                distance(me.x, me.z, it->second.x, it->second.z) > 10)
                return;
            it->second.hp = std::max(0, it->second.hp - 1);
            send_near(*sn, hp_frame(msg::SETHP, *sn, it->second.hp));
            if (it->second.hp <= 0)
                kill(*sn, -1);
            return;
        }
        case msg::RESPAWN: {
            auto sn = r.i32();
            auto x = r.f32();
            auto z = r.f32();
            if (sn && x && z)
                on_respawn(p, *sn, *x, *z);
            return;
        }
        case msg::CREATEOBJ: {
            auto kind = r.i32();
            if (kind)
                on_create_object(p, *kind);
            return;
        }
        default:
            return;  // HEART_SEND, CREATE_ROOM, ROOM_LIST and unknown ids
    }
}

void World::step_monsters(double dt) {
    std::vector<Frame> out;
    for (auto& [sn, m] : units_) {
        if (m.kind != Kind::monster)
            continue;
        m.timer -= dt;
        if (m.target >= 0) {
            const Unit* t = unit(m.target);
            float from_home = distance(m.x, m.z, m.home_x, m.home_z);
            if (!t || t->kind != Kind::player || from_home >= 15 ||
                distance(m.x, m.z, t->x, t->z) > 12) {
                m.target = -1;
                m.x = m.home_x;
                m.z = m.home_z;
                out.push_back(FrameWriter(msg::ATTACKSTART).i32(sn).i32(-1).finish());
                continue;
            }
            // The clients chase on their own; the server only keeps up with them.
            float d = distance(m.x, m.z, t->x, t->z);
            if (d > 1.2f) {
                float stepv = std::min(d - 1.2f, static_cast<float>(3.0 * dt));
                m.x += (t->x - m.x) / d * stepv;
                m.z += (t->z - m.z) / d * stepv;
            } else if (m.timer <= 0) {
                m.timer = 2.0;
                out.push_back(FrameWriter(msg::ANIMSEND).i32(sn).u8(1).finish());
            }
            continue;
        }
        // Pick up the nearest living player within reach of the monster's senses.
        std::int32_t best = -1;
        float best_d = 8;
        for (const auto& [psn, pu] : units_) {
            if (pu.kind != Kind::player)
                continue;
            float d = distance(m.x, m.z, pu.x, pu.z);
            if (d < best_d) {
                best_d = d;
                best = psn;
            }
        }
        if (best >= 0) {
            m.target = best;
            out.push_back(FrameWriter(msg::ATTACKSTART).i32(sn).i32(best).finish());
            continue;
        }
        if (m.timer <= 0) {
            m.timer = rand_float(3.0f, 6.0f);
            m.x = m.home_x + rand_float(-6, 6);
            m.z = m.home_z + rand_float(-6, 6);
            for (auto& [id, p] : players_) {
                if (p.sn < 0)
                    continue;
                const Unit* me = unit(p.sn);
                if (me && distance(me->x, me->z, m.x, m.z) <= cfg_.view_radius) {
                    p.outbox.move(sn, m.x, m.z);
                    p.in_view.insert(sn);
                }
            }
        }
    }
    for (auto& f : out)
        send_room(f);

    // Bonfires burn down on their own.
    std::vector<std::int32_t> burnt;
    for (auto& [sn, u] : units_) {
        if (u.kind != Kind::built)
            continue;
        u.timer -= dt;
        if (u.timer > 0)
            continue;
        u.timer = 10;
        u.hp = std::max(0, u.hp - 1);
        send_near(sn, hp_frame(msg::SETHP, sn, u.hp));
        if (u.hp <= 0)
            burnt.push_back(sn);
    }
    for (auto sn : burnt)
        kill(sn, -1);
}

void World::refresh_views(bool all) {
    for (auto& [id, p] : players_) {
        if (p.sn < 0)
            continue;
        const Unit* me = unit(p.sn);
        if (!me)
            continue;
        for (auto it = p.in_view.begin(); it != p.in_view.end();) {
            const Unit* u = unit(*it);
            if (!u || distance(me->x, me->z, u->x, u->z) > cfg_.view_radius) {
                it = p.in_view.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& [sn, u] : units_) {
            if (sn == p.sn || distance(me->x, me->z, u.x, u.z) > cfg_.view_radius)
                continue;
            if (all || !p.in_view.count(sn)) {
                p.outbox.move(sn, u.x, u.z);
                p.in_view.insert(sn);
            }
        }
    }
}

void World::send_ranking() {
    std::vector<const Player*> ranked;
    for (const auto& [id, p] : players_)
        if (p.sn >= 0)
            ranked.push_back(&p);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Player* a, const Player* b) { return a->points > b->points; });
    FrameWriter w(msg::RANK_LIST);
    std::size_t rows = std::min<std::size_t>(ranked.size(), 10);
    w.i32(static_cast<std::int32_t>(rows));
    for (std::size_t i = 0; i < rows; ++i) {
        const Player* p = ranked[i];
        const Unit* u = unit(p->sn);
        w.str(p->name).i32(p->points).f32(u ? u->x : 0).f32(u ? u->z : 0);
    }
    Frame list = w.finish();
    auto count = static_cast<std::int16_t>(std::min<std::size_t>(ranked.size(), 32767));
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        Player& p = players_.at(ranked[i]->id);
        send(p, list);
        send(p, FrameWriter(msg::RANK_ME)
                    .i16(static_cast<std::int16_t>(std::min<std::size_t>(i + 1, 32767)))
                    .i16(count)
                    .i32(p.points)
                    .finish());
    }
}

void World::regen() {
    std::vector<std::pair<std::int32_t, std::int32_t>> rows;
    for (auto& [sn, u] : units_) {
        if (u.kind != Kind::monster || u.hp >= u.max_hp || u.target >= 0)
            continue;
        u.hp = std::min(u.max_hp, u.hp + std::max(1, u.max_hp / 20));
        rows.emplace_back(sn, u.hp);
    }
    for (std::size_t at = 0; at < rows.size(); at += kHpRowsPerFrame) {
        std::size_t n = std::min(kHpRowsPerFrame, rows.size() - at);
        FrameWriter w(msg::SETHP_ARRAY);
        w.i32(static_cast<std::int32_t>(n));
        for (std::size_t i = 0; i < n; ++i)
            w.i32(rows[at + i].first).i32(rows[at + i].second);
        send_room(w.finish());
    }
}

void World::advance(double dt) {
    if (!(dt > 0))
        return;
    now_ += dt;
    ai_acc_ += dt;
    while (ai_acc_ >= kAiStep) {
        ai_acc_ -= kAiStep;
        step_monsters(kAiStep);
    }
    for (std::size_t i = 0; i < respawns_.size();) {
        if (respawns_[i].at <= now_) {
            spawn(respawns_[i].kind, respawns_[i].level);
            respawns_.erase(respawns_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    view_acc_ += dt;
    refresh_acc_ += dt;
    if (view_acc_ >= 1.0) {
        view_acc_ = 0;
        bool all = refresh_acc_ >= 5.0;
        if (all)
            refresh_acc_ = 0;
        refresh_views(all);
    }
    rank_acc_ += dt;
    if (rank_acc_ >= 10.0) {
        rank_acc_ = 0;
        send_ranking();
    }
    regen_acc_ += dt;
    if (regen_acc_ >= 5.0) {
        regen_acc_ = 0;
        regen();
    }
    if (!countdown_started_ && cfg_.countdown_after >= 0 && now_ >= cfg_.countdown_after) {
        countdown_started_ = true;
        countdown_start_ = now_;
        send_room(FrameWriter(msg::RESETTIME).i32(cfg_.countdown_seconds).finish());
    }
}

bool World::next_frame(ClientId id, Frame& out) {
    auto it = players_.find(id);
    if (it == players_.end() || it->second.close_requested)
        return false;
    Player& p = it->second;
    if (cfg_.hostile && p.sn >= 0 && std::bernoulli_distribution(cfg_.hostile_share)(rng_))
        return hostile_frame(p, out);
    return p.outbox.pop(out);
}

// ---------------------------------------------------------------------------------------
// Hostile mode: well-framed messages whose contents no client should trust, and at last a
// frame whose length breaks the stream.

bool World::hostile_frame(Player& p, Frame& out) {
    if (cfg_.hostile_break_after > 0 && p.hostile_sent >= cfg_.hostile_break_after) {
        static constexpr std::int16_t kBadLengths[] = {-1, 0, 1, 1023, 32767, -32768};
        auto len = kBadLengths[rand_int(0, 6)];
        auto u = static_cast<std::uint16_t>(len);
        out = {static_cast<std::uint8_t>(u & 0xFF),
               static_cast<std::uint8_t>(u >> 8),
               static_cast<std::uint8_t>(msg::CHAT_MSG & 0xFF),
               static_cast<std::uint8_t>(msg::CHAT_MSG >> 8),
               0,
               0};
        p.close_requested = true;
        return true;
    }
    ++p.hostile_sent;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    static constexpr std::int32_t kBadInts[] = {-1,      0,       -2147483647 - 1, 2147483647,
                                                1000000, -100000, 65536,           16};
    static constexpr std::int16_t kBadIds[] = {0, 1, 17, 4101, 4152, 4153, 9999, -1, 32767, 4127};
    const float bad_floats[] = {nan, inf, -inf, 1e30f, -1e30f};
    auto bad_int = [&] { return kBadInts[rand_int(0, 8)]; };
    auto bad_float = [&] { return bad_floats[rand_int(0, 5)]; };
    // A real SN, so that a guard has a unit to protect.
    std::int32_t real = p.sn;
    if (!units_.empty() && rand_int(0, 2) == 0) {
        auto at = units_.begin();
        std::advance(at, rand_int(0, static_cast<int>(std::min<std::size_t>(units_.size(), 64))));
        real = at->first;
    }
    std::int32_t unknown = 2000000000 + rand_int(0, 1000);
    // An SN no message ever describes, so a death of it can reward nobody.
    std::int32_t never_described = 1900000000 + rand_int(0, 1000);

    switch (rand_int(0, 22)) {
        case 0: {  // unknown id with some bytes
            FrameWriter w(kBadIds[rand_int(0, 10)]);
            for (int i = 0, n = rand_int(0, 12); i < n; ++i)
                w.u8(static_cast<std::uint8_t>(rand_int(0, 256)));
            out = w.finish();
            break;
        }
        case 1:  // truncated unit description
            out = FrameWriter(msg::USERINFO).i32(real).i32(0).i32(10).finish();
            break;
        case 2:  // unit description with an out-of-range kind
            out = FrameWriter(msg::USERINFO)
                      .i32(unknown)
                      .i32(rand_int(0, 2) ? 4 : -1)
                      .i32(10)
                      .i32(10)
                      .f32(200)
                      .f32(200)
                      .i32(-1)
                      .i32(1)
                      .finish();
            break;
        case 3:  // unit description with a level no template has
            out = FrameWriter(msg::USERINFO)
                      .i32(unknown)
                      .i32(rand_int(0, 4))
                      .i32(10)
                      .i32(10)
                      .f32(200)
                      .f32(200)
                      .i32(-1)
                      .i32(bad_int())
                      .finish();
            break;
        case 4:  // hit points beyond the maximum, negative maximum
            out = FrameWriter(msg::USERINFO)
                      .i32(unknown)
                      .i32(0)
                      .i32(bad_int())
                      .i32(bad_int())
                      .f32(200)
                      .f32(200)
                      .i32(unknown)
                      .i32(1)
                      .finish();
            break;
        case 5:  // non-finite position in a unit description
            out = FrameWriter(msg::USERINFO)
                      .i32(unknown)
                      .i32(rand_int(0, 4))
                      .i32(10)
                      .i32(10)
                      .f32(bad_float())
                      .f32(bad_float())
                      .i32(-1)
                      .i32(1)
                      .finish();
            break;
        case 6:  // non-finite move of a real unit
            out = FrameWriter(msg::MOVING_USER).i32(real).f32(bad_float()).f32(0).finish();
            break;
        case 7:  // move of an unknown unit far away
            out = FrameWriter(msg::MOVING_USER)
                      .i32(unknown)
                      .f32(bad_float())
                      .f32(bad_float())
                      .finish();
            break;
        case 8: {  // move batch whose count is negative or far more than its rows
            std::int32_t counts[] = {-1, -2147483647 - 1, 2147483647, 100000, 85};
            FrameWriter w(msg::MOVING_USER_ARRAY);
            w.i32(counts[rand_int(0, 5)]);
            for (int i = 0, n = rand_int(0, 3); i < n; ++i)
                w.i32(real).f32(bad_float()).f32(1);
            out = w.finish();
            break;
        }
        case 9: {  // hit-point batch with a bad count
            FrameWriter w(msg::SETHP_ARRAY);
            w.i32(rand_int(0, 2) ? 2147483647 : -5).i32(real).i32(bad_int());
            out = w.finish();
            break;
        }
        case 10:  // hit points of a real unit, out of range
            out = hp_frame(rand_int(0, 2) ? msg::SETHP : msg::HPUP, real, bad_int());
            break;
        case 11:  // equipment in a slot or of an item that does not exist
            out = FrameWriter(msg::ITEM_EQUIP)
                      .i32(real)
                      .u8(static_cast<std::uint8_t>(rand_int(5, 256)))
                      .u8(static_cast<std::uint8_t>(rand_int(39, 256)))
                      .finish();
            break;
        case 12: {  // whole equipment with items that do not exist
            FrameWriter w(msg::ITEM_EQUIP_ALL);
            w.i32(real);
            for (int i = 0; i < 5; ++i)
                w.u8(static_cast<std::uint8_t>(rand_int(39, 256)));
            out = w.finish();
            break;
        }
        case 13:  // truncated equipment
            out = FrameWriter(msg::ITEM_EQUIP_ALL).i32(real).u8(1).finish();
            break;
        case 14: {  // ranking whose count runs past its rows
            FrameWriter w(msg::RANK_LIST);
            w.i32(rand_int(0, 2) ? 2147483647 : 20).str("a").i32(5).f32(bad_float()).f32(0);
            out = w.finish();
            break;
        }
        case 15: {  // ranking row whose name length is negative or runs past the body
            FrameWriter w(msg::RANK_LIST);
            w.i32(1).i16(static_cast<std::int16_t>(rand_int(0, 2) ? -7 : 900)).u8('x');
            out = w.finish();
            break;
        }
        case 16:  // own rank out of range
            out = FrameWriter(msg::RANK_ME).i16(-3).i16(0).i32(bad_int()).finish();
            break;
        case 17:  // chat with broken UTF-8 about a real unit
            out = FrameWriter(msg::CHAT_MSG).i32(real).str("\xC3\x28\xFF\xFE ok \xE2\x82").finish();
            break;
        case 18:  // name whose length runs past the body
            out = FrameWriter(msg::USERID).i32(real).i16(600).u8('n').finish();
            break;
        case 19:  // game time and countdown out of range
            out = FrameWriter(rand_int(0, 2) ? msg::GAMETIME : msg::RESETTIME)
                      .i32(bad_int())
                      .finish();
            break;
        case 20:  // an animation index no state has
            out = FrameWriter(msg::ANIMSEND)
                      .i32(real)
                      .u8(static_cast<std::uint8_t>(rand_int(3, 256)))
                      .finish();
            break;
        default:  // death of a unit never described, target of an unknown unit
            out = rand_int(0, 2)
                      ? FrameWriter(msg::OBJECT_DIE).i32(never_described).i32(p.sn).finish()
                      : FrameWriter(msg::ATTACKSTART).i32(real).i32(unknown).finish();
            break;
    }
    return !out.empty();
}

}  // namespace battle_server
