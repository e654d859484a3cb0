#pragma once
// The stand-in battle server's game: one room with players, monsters, world resources and
// bonfires. No sockets here: the transport feeds received bodies in, advances time and
// takes each client's next frame out, at the pace it chooses.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace battle_server {

using ClientId = std::uint64_t;
using Frame = std::vector<std::uint8_t>;

struct WorldConfig {
    std::uint32_t seed = 1;
    // Version verdict: -1 answers 1 when the client's version equals `version`, else 0;
    // any other value is sent as it is to every client.
    int verdict = -1;
    std::int16_t version = 4102;
    int room_size = 32;      // players at most; more joins get ROOM_CONNECT_FAILED
    bool room_full = false;  // refuse every join
    int monsters = 40;
    // The monsters' levels go round this range, one level after the other; a narrow low
    // range makes a beginners' ground for a new player. Levels outside 1-15 are clamped.
    int monster_level_min = 1;
    int monster_level_max = 15;
    int resources = 40;
    // With a positive value every unit and player spawns in a square of this half-size
    // around the player spawn area, so that many units are in view at once.
    float crowd = 0;
    bool hostile = false;
    // In hostile mode, after this many malformed messages to a client, one frame with a
    // broken length follows and the connection is closed (0: never).
    int hostile_break_after = 300;
    double hostile_share = 0.35;  // share of paced slots given to malformed messages
    // The end-of-world countdown starts this many seconds after the room opens (negative:
    // never) and lasts `countdown_seconds`.
    double countdown_after = 60;
    int countdown_seconds = 600;
    float view_radius = 60;
    // A client whose frames waiting to be sent pass this many bytes is not reading: it is
    // dropped rather than let the server's memory grow with it.
    std::size_t outbox_bytes = 64 * 1024;
    // Chat lines a client may send: this many a second on average, in bursts of at most
    // chat_burst; the lines beyond are not relayed.
    double chat_per_second = 2;
    double chat_burst = 5;
    // A connection that has sent no version request this long after it opened is closed.
    double hello_timeout = 10;
};

enum class Kind : int { monster = 0, player = 1, resource = 2, built = 3 };

struct Unit {
    std::int32_t sn = 0;
    Kind kind = Kind::monster;
    std::int32_t level = 1;
    std::int32_t hp = 1;
    std::int32_t max_hp = 1;
    float x = 0, z = 0;
    float home_x = 0, home_z = 0;
    std::int32_t target = -1;
    double timer = 0;          // wander, attack or burn timer
    double respawn_guard = 0;  // earliest time of the next accepted RESPAWN_REQ
    ClientId client = 0;       // players only
};

// Per-client queue: replies and events in order, plus moves coalesced by SN (only the
// latest position of a unit is kept) that go out in batches.
class Outbox {
  public:
    // What a waiting frame costs beyond its bytes: its buffer and its place in the queue.
    static constexpr std::size_t kFrameOverhead = 48;

    void push(Frame frame);
    void move(std::int32_t sn, float x, float z);
    // The next frame to send: events and move batches take turns while both wait. A batch
    // of one row goes out as MOVING_USER_REQ, more as MOVING_USER_ARRAY_REQ.
    bool pop(Frame& out);
    std::size_t pending_frames() const { return fifo_.size(); }
    std::size_t pending_moves() const { return order_.size(); }
    // The memory the waiting frames take, their overhead included.
    std::size_t pending_bytes() const { return bytes_; }
    bool empty() const { return fifo_.empty() && order_.empty(); }

  private:
    std::deque<Frame> fifo_;
    std::deque<std::int32_t> order_;
    std::unordered_map<std::int32_t, std::pair<float, float>> moves_;
    bool moves_turn_ = false;
    std::size_t bytes_ = 0;
};

struct Player {
    ClientId id = 0;
    bool version_ok = false;
    std::int32_t sn = -1;  // the player's unit while in the room
    bool alive = false;
    std::string name;
    std::int32_t team = 0;
    std::int32_t level = 1;
    std::array<std::int32_t, 6> stats{};
    std::array<std::uint8_t, 5> equip{};
    std::int32_t points = 0;
    std::int32_t kills = 0;
    Outbox outbox;
    std::set<std::int32_t> in_view;
    int hostile_sent = 0;
    bool close_requested = false;
    double connected_at = 0;
    bool asked_version = false;
    double chat_tokens = 0;  // chat lines it may send now
    double chat_refilled_at = 0;
    std::size_t chat_dropped = 0;
};

class World {
  public:
    explicit World(const WorldConfig& config);

    void connect(ClientId id);
    void disconnect(ClientId id);
    // One received body: the int16 id and the fields.
    void receive(ClientId id, std::span<const std::uint8_t> body);
    void advance(double dt);
    // The next frame for a client (a whole frame with its length), when one waits.
    bool next_frame(ClientId id, Frame& out);
    // The server should close this connection once its last frame is written.
    bool close_requested(ClientId id) const;
    // Why the server should close this connection at once, or empty: it reads too little
    // of what it is sent, or it never asked for the version check.
    std::string drop_reason(ClientId id) const;

    std::size_t client_count() const { return players_.size(); }
    double now() const { return now_; }
    const Unit* unit(std::int32_t sn) const;
    const Player* player(ClientId id) const;
    std::vector<std::int32_t> units_of(Kind kind) const;
    std::int32_t game_time() const;

  private:
    // Sending.
    void send(Player& p, Frame frame);
    bool chat_allowed(Player& p);
    void send_room(const Frame& frame, ClientId except = 0);
    // To the players who can see the unit `about` (its own player included): what one unit
    // does is news to those around it, not to the whole room.
    void send_near(std::int32_t about, const Frame& frame, ClientId except = 0);
    Frame userinfo_frame(const Unit& u) const;
    Frame userid_frame(const Player& p) const;
    void describe(Player& to, const Unit& u);

    // Handlers.
    void on_version(Player& p, std::span<const std::uint8_t> body);
    void on_join(Player& p, std::int32_t room);
    void leave(Player& p, bool orderly);
    void on_move(Player& p, float x, float z);
    void damage(Player& attacker, std::int32_t target_sn, std::int32_t amount, bool array_reply,
                std::vector<std::pair<std::int32_t, std::int32_t>>* rows);
    void kill(std::int32_t dead_sn, std::int32_t killer_sn);
    void on_respawn(Player& p, std::int32_t sn, float x, float z);
    void on_create_object(Player& p, std::int32_t kind);

    // World.
    std::int32_t spawn(Kind kind, std::int32_t level);
    void spawn_spot(Kind kind, std::int32_t level, float& x, float& z);
    void step_monsters(double dt);
    void refresh_views(bool all);
    void send_ranking();
    void regen();
    Player* owner(const Unit& u);
    std::int32_t player_max_hp(const Player& p) const;
    float rand_float(float lo, float hi);
    int rand_int(int lo, int hi_excl);

    // Hostile mode.
    bool hostile_frame(Player& p, Frame& out);

    WorldConfig cfg_;
    std::mt19937 rng_;
    double now_ = 0;
    std::int32_t next_sn_ = 101;
    std::map<std::int32_t, Unit> units_;
    std::map<ClientId, Player> players_;
    struct Respawn {
        double at;
        Kind kind;
        std::int32_t level;
    };
    std::vector<Respawn> respawns_;
    double ai_acc_ = 0, view_acc_ = 0, refresh_acc_ = 0, rank_acc_ = 0, regen_acc_ = 0;
    bool countdown_started_ = false;
    double countdown_start_ = 0;
};

}  // namespace battle_server
