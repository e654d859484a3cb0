#pragma once
// The stand-in rank server's behaviour, without sockets: the transport hands in each
// received body and takes out the bytes to send to each client. One request is answered in
// one database transaction; a malformed request is dropped with a line on stderr.
//
// For tests it can record every decoded request, give scripted replies in place of the
// database's, hold the replies of chosen ids until release_held(), and (hostile mode) answer
// with malformed and out-of-range frames and send replies nobody asked for.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "servers/rank/clock.hpp"
#include "servers/rank/protocol.hpp"
#include "servers/rank/store.hpp"

namespace rank_server {

using ClientId = std::uint64_t;

// Replies given in place of the database's answer, used up in order per request id and
// shared by every client.
class ReplyScript {
  public:
    // A script file: one reply a line, the id and then the bytes of its fields in hex
    // (blanks between bytes allowed), e.g. `2 01000000 05000000 ...`; `#` starts a comment.
    // A line that does not parse, or a reply longer than a frame, is an error naming the
    // file and line (std::runtime_error).
    static ReplyScript load(const std::string& path);
    void add(std::int16_t id, std::span<const std::uint8_t> fields);
    std::optional<Frame> take(std::int16_t id);
    bool empty() const { return replies_.empty(); }

  private:
    std::map<std::int16_t, std::deque<Frame>> replies_;
};

struct ServiceConfig {
    std::set<std::int32_t> bans;  // banned besides those in the database
    std::set<std::int16_t> hold;  // reply ids held until release_held()
    ReplyScript script;
    std::string record_path;  // one line per decoded request; empty: none
    bool hostile = false;
    // In hostile mode, after this many hostile frames to a client, a frame with a broken
    // length follows and the connection is closed (0: never).
    int hostile_break_after = 100;
    // Frames waiting for a client (ready and held) beyond which its input is not read.
    std::size_t max_outbox = 64;
    std::int64_t top_rows = 20;
};

class Service {
  public:
    // Throws std::runtime_error when the record file cannot be opened.
    Service(RankStore& store, WeekClock clock, ServiceConfig config,
            CodeSource codes = random_device_codes());
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    void connect(ClientId id);
    void disconnect(ClientId id);
    // One received body: the int16 id and the fields.
    void receive(ClientId id, std::span<const std::uint8_t> body);
    // Hostile mode: one reply nobody asked for to every client that has sent a request.
    void hostile_tick();
    // Sends every held reply on its way.
    void release_held();

    // Appends the frames ready for the client to `out`; false when there were none.
    bool take_output(ClientId id, std::vector<std::uint8_t>& out);
    // False while the client's outbox is full: its next request is not read yet.
    bool accepts_input(ClientId id) const;
    // The connection is to be closed once its output is written.
    bool close_requested(ClientId id) const;
    std::size_t held_count() const;
    bool hostile() const { return cfg_.hostile; }

  private:
    struct Client {
        std::deque<Frame> ready;
        std::deque<Frame> held;
        bool spoken = false;
        bool close = false;
        int hostile_sent = 0;
        std::size_t unsolicited_next = 0;
        std::map<PROTOCOL, std::size_t> hostile_next;
    };

    std::optional<Frame> answer(const Request& request);
    std::optional<Frame> hostile_reply(Client& c, PROTOCOL id);
    void count_hostile(Client& c);
    void queue(Client& c, Frame frame);
    void record(const Request& request);
    void log(ClientId id, const std::string& line) const;

    RankStore& store_;
    WeekClock clock_;
    ServiceConfig cfg_;
    CodeSource codes_;
    std::map<ClientId, Client> clients_;
    std::FILE* record_ = nullptr;
};

}  // namespace rank_server
