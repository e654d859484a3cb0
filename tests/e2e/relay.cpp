/*
 * Sits between a client and a server on loopback, passing raw bytes both ways while cutting a copy
 * of each direction into length-prefixed frames that tests can query. Everything runs on the
 * caller's thread: Relay::poll accepts a client, connects upstream and pumps both sockets, so
 * nothing moves between calls. Stream::feed does the framing for the relay and for ScriptedPlayer,
 * which skips the relay and completes its own blocking handshake in its constructor. FieldReader
 * decodes the recorded bodies, and the put_ helpers encode the same little-endian layout for
 * sending.
 */
#include "e2e/relay.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "engine/time.hpp"

namespace e2e {

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Adds the flag to those already set. The receive loops below depend on it: they read until the
// socket reports that nothing is waiting, and would hang on a blocking one.
void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Writes everything, waiting while the peer's window is full (loopback: briefly).
bool write_all(int fd, const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would by default end the test process. A send may take only part of the data, hence the
        // loop.
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w > 0) {
            data += w;
            n -= static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            // The one-second limit applies to each wait, not to the whole write, so a slow peer
            // that keeps reading is still served.
            if (::poll(&p, 1, 1000) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

// On failure neither `out` nor the position changes, so a caller may try another read. The bytes
// 40 01 00 00 (hex) give 0x140, which is 320.
bool FieldReader::i32(std::int32_t& out) {
    if (pos_ + 4 > bytes_.size())
        return false;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(bytes_[pos_ + static_cast<std::size_t>(i)]) << (8 * i);
    out = static_cast<std::int32_t>(v);
    pos_ += 4;
    return true;
}

bool FieldReader::f32(float& out) {
    std::int32_t v = 0;
    if (!i32(v))
        return false;
    out = std::bit_cast<float>(v);
    return true;
}

bool FieldReader::u8(std::uint8_t& out) {
    if (pos_ + 1 > bytes_.size())
        return false;
    out = bytes_[pos_++];
    return true;
}

// A string is an int16 byte count followed by that many bytes, without a terminator. The position
// moves only after both checks pass, so a failed read does not consume the count either.
bool FieldReader::str(std::string& out) {
    if (pos_ + 2 > bytes_.size())
        return false;
    const auto n = static_cast<std::int16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    // The sign test has to come first: FF FF reads as -1, which would become a huge size once
    // converted.
    if (n < 0 || pos_ + 2 + static_cast<std::size_t>(n) > bytes_.size())
        return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_ + 2),
               static_cast<std::size_t>(n));
    pos_ += 2 + static_cast<std::size_t>(n);
    return true;
}

// Accepts chunks cut at arbitrary places: complete frames are moved out and an incomplete tail
// waits in `pending` for the next call. All frames completed by one call get the same time.
void Relay::Stream::feed(const std::uint8_t* data, std::size_t n, double now) {
    if (broken)
        return;
    pending.insert(pending.end(), data, data + n);
    std::size_t at = 0;
    while (pending.size() - at >= 2) {
        // The length covers the id and the fields but not its own two bytes: 8 bytes of fields
        // give length 10 and occupy 12 bytes of the stream.
        const auto len = static_cast<std::int16_t>(pending[at] | pending[at + 1] << 8);
        if (len < 2 || len > 1022) {
            // Without a valid length the next frame boundary cannot be found, so framing stops for
            // good. Frames already cut out stay available, and the bad header remains in
            // `pending`.
            broken = true;
            break;
        }
        if (pending.size() - at < 2 + static_cast<std::size_t>(len))
            break;
        RecordedFrame f;
        f.time = now;
        f.id = static_cast<std::int16_t>(pending[at + 2] | pending[at + 3] << 8);
        f.fields.assign(
            pending.begin() + static_cast<std::ptrdiff_t>(at + 4),
            pending.begin() + static_cast<std::ptrdiff_t>(at + 2 + static_cast<std::size_t>(len)));
        frames.push_back(std::move(f));
        at += 2 + static_cast<std::size_t>(len);
    }
    // Consumed bytes are removed once after the loop, which is why `at` rather than the front of
    // the buffer marks the current frame.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
}

Relay::Relay(std::uint16_t upstream_port) : upstream_port_(upstream_port) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0)
        throw std::runtime_error("relay: socket failed");
    const int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = loopback(0);
    // The destructor does not run when a constructor throws, so the descriptor is closed by hand
    // on this path.
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_fd_, 4) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("relay: bind failed");
    }
    socklen_t len = sizeof a;
    // Port 0 let the kernel choose; the actual number is known only after the bind and is read
    // back here for port().
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    set_nonblocking(listen_fd_);
}

Relay::~Relay() {
    close_all();
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
}

void Relay::close_all() {
    if (client_fd_ >= 0)
        ::close(client_fd_);
    if (server_fd_ >= 0)
        ::close(server_fd_);
    client_fd_ = server_fd_ = -1;
}

// Setting both closed flags also keeps poll() from accepting another client afterwards. Linger
// with a zero timeout must be set before the close, since it is the close that then sends the
// reset.
void Relay::cut() {
    if (client_fd_ >= 0) {
        // A reset, as a lost network shows itself, rather than an orderly close.
        linger l{1, 0};
        setsockopt(client_fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    close_all();
    client_closed_ = true;
    server_closed_ = true;
}

// An empty `pending` means the client has received whole frames only, so the inserted bytes cannot
// land inside a server frame. The message is recorded through the same feed(), but server_bytes_
// does not count it.
bool Relay::send_to_client(std::int16_t id, const std::vector<std::uint8_t>& fields) {
    if (client_fd_ < 0 || !from_server_.pending.empty())
        return false;
    const auto length = static_cast<std::uint16_t>(2 + fields.size());
    const auto uid = static_cast<std::uint16_t>(id);
    std::vector<std::uint8_t> frame = {
        static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
        static_cast<std::uint8_t>(uid), static_cast<std::uint8_t>(uid >> 8)};
    frame.insert(frame.end(), fields.begin(), fields.end());
    from_server_.feed(frame.data(), frame.size(), engine::time().time_as_double());
    return write_all(client_fd_, frame.data(), frame.size());
}

// Drains `from` until nothing waits. Bytes are forwarded as received, whatever the framing makes
// of them, so a broken stream is still relayed. A failed write to `to` also returns false.
bool Relay::pump(int from, int to, Stream& stream, std::size_t* counter) {
    std::uint8_t buf[16384];
    for (;;) {
        const ssize_t n = ::recv(from, buf, sizeof buf, 0);
        if (n > 0) {
            stream.feed(buf, static_cast<std::size_t>(n), engine::time().time_as_double());
            if (counter != nullptr)
                *counter += static_cast<std::size_t>(n);
            if (!write_all(to, buf, static_cast<std::size_t>(n)))
                return false;
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        // Having nothing left to read is the normal end of a pass; other errors, such as a reset,
        // count as a closed connection.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

void Relay::poll() {
    // Accepting stops once client_closed_ is set, whether by cut(), a failed upstream connect or
    // the client's own end.
    if (client_fd_ < 0 && !client_closed_) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(upstream_port_);
        if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            if (s >= 0)
                ::close(s);
            client_closed_ = server_closed_ = true;
            return;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Done only after the upstream connect, which on a blocking socket reports plain success
        // or failure instead of being still in progress.
        set_nonblocking(fd);
        set_nonblocking(s);
        client_fd_ = fd;
        server_fd_ = s;
    }
    if (client_fd_ < 0)
        return;
    // Both directions are pumped before either result is judged, so what the server had waiting is
    // still recorded when the client has just closed.
    const bool client_open = pump(client_fd_, server_fd_, from_client_, nullptr);
    const bool server_open = pump(server_fd_, client_fd_, from_server_, &server_bytes_);
    if (!client_open || !server_open) {
        client_closed_ = client_closed_ || !client_open;
        server_closed_ = server_closed_ || !server_open;
        // Either side ending ends the relayed connection, as it would end a direct one.
        if (!client_open && server_fd_ >= 0)
            ::shutdown(server_fd_, SHUT_WR);
        if (!server_open && client_fd_ >= 0)
            ::shutdown(client_fd_, SHUT_WR);
        close_all();
    }
}

// Returns copies in order of arrival, which stay valid while later polls add frames; from_client()
// refers to the growing list itself.
std::vector<RecordedFrame> Relay::client_frames(std::int16_t id) const {
    std::vector<RecordedFrame> out;
    for (const auto& f : from_client_.frames) {
        if (f.id == id)
            out.push_back(f);
    }
    return out;
}

std::vector<RecordedFrame> Relay::server_frames(std::int16_t id) const {
    std::vector<RecordedFrame> out;
    for (const auto& f : from_server_.frames) {
        if (f.id == id)
            out.push_back(f);
    }
    return out;
}

namespace {

// Low byte first: 4102 is 0x1006 and goes out as 06 10.
void put_i16(std::vector<std::uint8_t>& out, std::int16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put_i32(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF));
}

// The count is in bytes, not characters, matching what FieldReader::str expects.
void put_str(std::vector<std::uint8_t>& out, const std::string& text) {
    put_i16(out, static_cast<std::int16_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

// Blocks until the server has assigned a serial number, so the server must be able to answer
// without the calling thread. Frame 18 is answered with the join 4109, and 4110 brings the number;
// name and level follow only then.
ScriptedPlayer::ScriptedPlayer(std::uint16_t server_port, const std::string& name,
                               std::int32_t level) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(server_port);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        throw std::runtime_error("scripted player: cannot connect");
    }
    set_nonblocking(fd_);
    std::vector<std::uint8_t> version;
    put_i16(version, 4102);
    send_frame(18, version);
    // The verdict, then the join.
    Relay::Stream in;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool joined_sent = false;
    std::size_t seen = 0;
    // sn_ starts at -1, so a negative value means the join has not been answered yet.
    while (sn_ < 0) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("scripted player: no join");
        // Waiting at most 50 ms avoids a busy loop yet lets the deadline be checked regularly.
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, 50);
        std::uint8_t buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n == 0)
            throw std::runtime_error("scripted player: closed");
        if (n > 0)
            in.feed(buf, static_cast<std::size_t>(n), 0);
        // `seen` lives outside the outer loop because `in.frames` keeps growing; each frame is
        // handled once even when several arrive in one read.
        for (; seen < in.frames.size(); ++seen) {
            const RecordedFrame& f = in.frames[seen];
            if (f.id == 18 && !joined_sent) {
                std::vector<std::uint8_t> room;
                put_i32(room, 0);
                send_frame(4109, room);
                joined_sent = true;
            } else if (f.id == 4110) {
                FieldReader(f).i32(sn_);
            } else if (f.id == 4111) {
                throw std::runtime_error("scripted player: room full");
            }
        }
    }
    std::vector<std::uint8_t> id;
    put_str(id, name);
    put_i32(id, level);
    send_frame(4116, id);
}

ScriptedPlayer::~ScriptedPlayer() {
    if (fd_ >= 0)
        ::close(fd_);
}

// The length includes the id: a move has 12 bytes of fields, so it carries length 14 and is 16
// bytes long.
void ScriptedPlayer::send_frame(std::int16_t id, const std::vector<std::uint8_t>& fields) {
    std::vector<std::uint8_t> frame;
    put_i16(frame, static_cast<std::int16_t>(2 + fields.size()));
    put_i16(frame, id);
    frame.insert(frame.end(), fields.begin(), fields.end());
    write_all(fd_, frame.data(), frame.size());
}

void ScriptedPlayer::move(float x, float z) {
    std::vector<std::uint8_t> f;
    put_i32(f, sn_);
    // Floats travel as their bit pattern, the reverse of FieldReader::f32: 1.0 is 0x3F800000 and
    // is sent as 00 00 80 3F.
    put_i32(f, std::bit_cast<std::int32_t>(x));
    put_i32(f, std::bit_cast<std::int32_t>(z));
    send_frame(4114, f);
}

void ScriptedPlayer::chat(const std::string& text) {
    std::vector<std::uint8_t> f;
    put_str(f, text);
    send_frame(4134, f);
}

// Call this regularly while the player lives: unread data would fill the receive buffer and
// eventually hold up the server's sends. The loop ends when the non-blocking socket has nothing
// more.
void ScriptedPlayer::poll() {
    std::uint8_t buf[16384];
    while (::recv(fd_, buf, sizeof buf, 0) > 0) {
    }
}

// The socket is bound but never listens. The port number must be fetched before the close, while
// the descriptor still has an address.
std::uint16_t unused_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace e2e
