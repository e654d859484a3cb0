/*
 * Decides what each request is answered with and keeps the replies per client until the transport
 * collects them. receive() decodes and records a body, then looks for a reply in the script, in
 * the hostile variants and last in answer(), which works on the store inside a transaction.
 * queue() sorts replies into held and ready, and take_output() drains the ready ones. The client
 * map is the shared state: connect() must come before receive(), and once a client's close flag is
 * set queue() drops further frames for it.
 */
#include "servers/rank/service.hpp"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <exception>
#include <fstream>
#include <stdexcept>

#include "servers/rank/hostile.hpp"
#include "servers/wire/frame.hpp"

namespace rank_server {

namespace {

// A request that is well formed but cannot be acted on; it is dropped like a malformed one.
class Refused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The id sits after the two length bytes, low byte first: bytes 08 00 at offsets 2 and 3 give 8. A
// frame too short to hold an id gives -1.
std::int16_t frame_id(const Frame& frame) {
    if (frame.size() < 4)
        return -1;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(frame[2] | (frame[3] << 8)));
}

// Anything not listed as a pure read counts as a write, so a new id gets the write transaction by
// default. LOAD_USER_REQ belongs there because a successful load spends the code.
bool is_write(PROTOCOL id) {
    switch (id) {
        case PROTOCOL::RANK_LIST_REQ:
        case PROTOCOL::MY_RANK_REQ:
        case PROTOCOL::RANK_NEAR_LIST_REQ:
            return false;
        default:
            return true;
    }
}

}  // namespace

// Each line holds a message id and then the reply's fields in hex, with # starting a comment. The
// line "7 05 00 00 00" scripts a MY_RANK_REQ reply with index 5.
ReplyScript ReplyScript::load(const std::string& path) {
    std::ifstream in(path);
    if (!in.is_open())
        throw std::runtime_error(fmt::format("script {} cannot be read", path));
    ReplyScript script;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Captures the line number by reference, so the message names the line being parsed. It
        // only builds the exception; the caller throws it.
        const auto where = [&](const char* what) {
            return std::runtime_error(fmt::format("script {}:{}: {}", path, number, what));
        };
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::string id_text, hex;
        std::size_t at = 0;
        // std::isspace is undefined for negative values, hence the cast to unsigned char here and
        // below.
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
        while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])))
            id_text += line[at++];
        // Blank lines and lines with just a comment still count in the numbering.
        if (id_text.empty())
            continue;
        // Spaces between digits are dropped, so "0500 0000" and "05 00 00 00" mean the same.
        for (; at < line.size(); ++at) {
            if (!std::isspace(static_cast<unsigned char>(line[at])))
                hex += line[at];
        }
        const auto id = parse_int32(id_text);
        if (!id || *id < INT16_MIN || *id > INT16_MAX)
            throw where("the line does not start with a message id from -32768 to 32767");
        if (hex.size() % 2 != 0)
            throw where("an odd number of hex digits");
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            std::uint8_t byte = 0;
            const char* first = hex.data() + i;
            const auto [end, ec] = std::from_chars(first, first + 2, byte, 16);
            // from_chars stops quietly at the first character that is no digit: "5g" yields 5
            // without an error, and only the end pointer shows that one character was left.
            if (ec != std::errc() || end != first + 2)
                throw where("a field byte that is not two hex digits");
            bytes.push_back(byte);
        }
        // The 2 is the id, which shares the body with the fields.
        if (2 + bytes.size() > server_wire::kMaxBody)
            throw where("a reply longer than a frame holds");
        script.add(static_cast<std::int16_t>(*id), bytes);
    }
    return script;
}

void ReplyScript::add(std::int16_t id, std::span<const std::uint8_t> fields) {
    server_wire::FrameWriter w(id);
    for (auto b : fields)
        w.u8(b);
    // Several replies for one id are kept in the order they were added and are used up one per
    // request.
    replies_[id].push_back(w.finish());
}

// An id stays in the map only while it has replies left, which is why front() needs no check for
// an empty queue. Once they are used up, requests with that id get their normal answer again.
std::optional<Frame> ReplyScript::take(std::int16_t id) {
    auto it = replies_.find(id);
    if (it == replies_.end())
        return std::nullopt;
    Frame f = std::move(it->second.front());
    it->second.pop_front();
    if (it->second.empty())
        replies_.erase(it);
    return f;
}

Service::Service(RankStore& store, WeekClock clock, ServiceConfig config, CodeSource codes)
    : store_(store), clock_(std::move(clock)), cfg_(std::move(config)), codes_(std::move(codes)) {
    if (!cfg_.record_path.empty()) {
        // Mode "w" empties a record left by an earlier run.
        record_ = std::fopen(cfg_.record_path.c_str(), "w");
        if (record_ == nullptr)
            throw std::runtime_error(
                fmt::format("record file {} cannot be written", cfg_.record_path));
    }
}

Service::~Service() {
    if (record_ != nullptr)
        std::fclose(record_);
}

void Service::connect(ClientId id) {
    // Assigning a fresh Client discards any state still stored under the same id.
    clients_[id] = Client{};
}

void Service::disconnect(ClientId id) {
    clients_.erase(id);
}

void Service::log(ClientId id, const std::string& line) const {
    fmt::print(stderr, "rank-server: client {}: {}\n", id, line);
}

void Service::record(const Request& request) {
    if (record_ == nullptr)
        return;
    fmt::print(record_, "{}\n", record_line(request));
    // Flushed per line, so the record can be read while the server is still running.
    std::fflush(record_);
}

void Service::receive(ClientId id, std::span<const std::uint8_t> body) {
    auto it = clients_.find(id);
    if (it == clients_.end())
        return;
    Client& c = it->second;
    // Set before decoding, so even a malformed request makes the client eligible for
    // hostile_tick().
    c.spoken = true;
    Decoded decoded = decode_request(body);
    if (!decoded.request) {
        log(id, fmt::format("malformed request dropped: {}", decoded.error));
        return;
    }
    const Request& request = *decoded.request;
    // Recorded before it is answered, so a request that is later refused appears in the record,
    // while a malformed one does not.
    record(request);
    const PROTOCOL pid = request_id(request);
    // A scripted reply takes the place of answer() altogether: the store is not touched and bans
    // are not looked up.
    std::optional<Frame> reply = cfg_.script.take(static_cast<std::int16_t>(pid));
    if (!reply && cfg_.hostile)
        reply = hostile_reply(c, pid);
    if (!reply) {
        try {
            reply = answer(request);
        } catch (const std::exception& e) {
            log(id, fmt::format("{} dropped: {}", protocol_name(static_cast<std::int16_t>(pid)),
                                e.what()));
            // The client gets no reply, and the exception has already left answer() without a
            // commit. The connection stays open.
            return;
        }
    }
    // Empty for a ping and for a finished match, neither of which is answered.
    if (reply)
        queue(c, std::move(*reply));
    if (cfg_.hostile)
        count_hostile(c);
}

// Changes take effect only through the commit at the end; a ban or an exception leaves earlier and
// rolls them back. The ban check comes before the SN checks, so a banned SN gets the ban reply
// whatever it asked for.
std::optional<Frame> Service::answer(const Request& request) {
    const PROTOCOL pid = request_id(request);
    if (pid == PROTOCOL::PING_REQ)
        return std::nullopt;
    const std::int32_t sn = request_sn(request);
    RankStore::Transaction tx(store_, is_write(pid));
    // A load names no account until the save is found; the others name theirs.
    if (pid != PROTOCOL::FIRST_SN_REQ && pid != PROTOCOL::LOAD_USER_REQ &&
        (cfg_.bans.contains(sn) || store_.banned(sn))) {
        return ban_reply();  // nothing else happens: the transaction rolls back
    }
    std::optional<Frame> reply;
    if (std::holds_alternative<FirstSnRequest>(request)) {
        reply = sn_reply(store_.issue_sn());
    } else if (const auto* save = std::get_if<SaveUserRequest>(&request)) {
        if (save->sn <= 0)
            throw Refused(fmt::format("SN {} is no account", save->sn));
        reply = code_reply(store_.save_user(save->sn, save->character, codes_));
    } else if (const auto* load = std::get_if<LoadUserRequest>(&request)) {
        auto found = store_.load_user(load->code);
        // A banned account's save stays where it is: the code is not spent.
        if (found && (cfg_.bans.contains(found->sn) || store_.banned(found->sn)))
            return ban_reply();
        reply = load_reply(found);
    } else if (const auto* report = std::get_if<MatchReport>(&request)) {
        if (report->sn <= 0)
            throw Refused(fmt::format("SN {} is no account", report->sn));
        // The reply stays empty, but control still runs on to the commit that stores the match.
        store_.report(*report, clock_.now());
    } else {
        switch (pid) {
            case PROTOCOL::RANK_LIST_REQ:
                reply = list_reply(pid, store_.top_list(sn, clock_.now(), cfg_.top_rows));
                break;
            case PROTOCOL::RANK_NEAR_LIST_REQ:
                reply = list_reply(pid, store_.near_list(sn, clock_.now()));
                break;
            case PROTOCOL::MY_RANK_REQ:
                reply = my_rank_reply(store_.my_index(sn, clock_.now()));
                break;
            case PROTOCOL::REWARD_REQ:
                // A non-positive SN is told there is no reward instead of being refused, and the
                // store is not asked; the coupon case below works the same way.
                reply = reward_reply(sn > 0 ? store_.claim_reward(sn, clock_.now()) : std::nullopt);
                break;
            case PROTOCOL::COUPON_REQ:
                reply = coupon_reply(sn > 0 && store_.redeem_coupon(sn));
                break;
            default:
                throw Refused("not a request");
        }
    }
    // Committed before the reply is handed back: if this throws, receive() drops the request and
    // the client is not told of a success that was not stored.
    tx.commit();
    return reply;
}

// Walks through the variants in turn, counted per client and per id: with three of them,
// successive requests get 0, 1, 2, 0. With no variants the empty result sends receive() on to
// answer().
std::optional<Frame> Service::hostile_reply(Client& c, PROTOCOL id) {
    const auto& variants = hostile_replies(id);
    if (variants.empty())
        return std::nullopt;
    std::size_t& next = c.hostile_next[id];
    Frame f = variants[next % variants.size()];
    ++next;
    ++c.hostile_sent;
    return f;
}

void Service::count_hostile(Client& c) {
    // A limit of zero or less switches the break off.
    if (c.close || cfg_.hostile_break_after <= 0 || c.hostile_sent < cfg_.hostile_break_after)
        return;
    // Pushed straight to ready, because queue() might hold it back; the flag set next makes
    // queue() drop whatever would follow it.
    c.ready.push_back(broken_length_frame());
    c.close = true;
}

void Service::hostile_tick() {
    if (!cfg_.hostile)
        return;
    const auto& frames = hostile_unsolicited();
    for (auto& [id, c] : clients_) {
        // Held frames count too, so ticks cannot grow the queues past max_outbox while replies are
        // being withheld.
        if (!c.spoken || c.close || c.ready.size() + c.held.size() >= cfg_.max_outbox)
            continue;
        queue(c, frames[c.unsolicited_next++ % frames.size()]);
        ++c.hostile_sent;
        count_hostile(c);
    }
}

void Service::queue(Client& c, Frame frame) {
    if (c.close)
        return;
    if (cfg_.hold.contains(frame_id(frame)))
        c.held.push_back(std::move(frame));
    else
        c.ready.push_back(std::move(frame));
}

// Held frames go behind those already ready and keep their own order. Nothing is sent from here;
// the caller has to flush.
void Service::release_held() {
    for (auto& [id, c] : clients_) {
        while (!c.held.empty()) {
            c.ready.push_back(std::move(c.held.front()));
            c.held.pop_front();
        }
    }
}

// Appends the ready frames to out as one run of bytes and forgets them, so the caller must send
// what it gets. On false, out is left as it was.
bool Service::take_output(ClientId id, std::vector<std::uint8_t>& out) {
    auto it = clients_.find(id);
    if (it == clients_.end() || it->second.ready.empty())
        return false;
    for (const auto& f : it->second.ready)
        out.insert(out.end(), f.begin(), f.end());
    it->second.ready.clear();
    return true;
}

// Held replies use up the outbox as well: with a limit of 8, 5 ready and 3 held stop the input
// until some leave. A client that is closing or unknown is not read either.
bool Service::accepts_input(ClientId id) const {
    auto it = clients_.find(id);
    return it != clients_.end() && !it->second.close &&
           it->second.ready.size() + it->second.held.size() < cfg_.max_outbox;
}

// Can be true while frames are still ready, so the caller should drain take_output() before
// closing.
bool Service::close_requested(ClientId id) const {
    auto it = clients_.find(id);
    return it != clients_.end() && it->second.close;
}

std::size_t Service::held_count() const {
    std::size_t n = 0;
    for (const auto& [id, c] : clients_)
        n += c.held.size();
    return n;
}

}  // namespace rank_server
