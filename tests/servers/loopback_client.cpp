#include "loopback_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace server_tests {

LoopbackClient::LoopbackClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failure does not throw: the caller learns of it from connected(), and a socket whose
    // connect failed is still released by close().
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

LoopbackClient::~LoopbackClient() {
    close();
}

void LoopbackClient::close() {
    if (fd_ >= 0)
        ::close(fd_);
    // The -1 makes a second close, such as the destructor's after an explicit one, do nothing.
    fd_ = -1;
}

bool LoopbackClient::send(const Bytes& bytes) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

bool LoopbackClient::receive_some(std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0 || closed_by_peer_)
        return false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than one millisecond left counts as expired.
        if (left.count() <= 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        std::uint8_t buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the peer's orderly end and a negative value an error such as a reset; both count
        // as closed.
        if (n <= 0) {
            closed_by_peer_ = true;
            return false;
        }
        pending_.insert(pending_.end(), buf, buf + n);
        return true;
    }
}

std::optional<Bytes> LoopbackClient::read_exact(std::size_t n, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pending_.size() < n) {
        if (!receive_some(deadline))
            return std::nullopt;
    }
    Bytes out(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

std::optional<Bytes> LoopbackClient::next_body(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pending_.size() < 2) {
        if (!receive_some(deadline))
            return std::nullopt;
    }
    const auto length =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(pending_[0] | (pending_[1] << 8)));
    if (length < 2 || length > 1022) {
        // The bad length stays in pending_, so every later next_body call fails on it again.
        broken_ = true;
        return std::nullopt;
    }
    const auto n = static_cast<std::size_t>(length);
    // A timeout here erases nothing, so a later call resumes the same frame.
    while (pending_.size() < 2 + n) {
        if (!receive_some(deadline))
            return std::nullopt;
    }
    Bytes body(pending_.begin() + 2, pending_.begin() + static_cast<std::ptrdiff_t>(2 + n));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(2 + n));
    return body;
}

std::optional<Bytes> LoopbackClient::wait_for(std::int16_t id, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto body = next_body(left);
        if (!body)
            return std::nullopt;
        // Reading two bytes needs no size check because next_body refuses lengths below 2.
        if (static_cast<std::int16_t>((*body)[0] | ((*body)[1] << 8)) == id)
            return Bytes(body->begin() + 2, body->end());
    }
}

bool LoopbackClient::wait_closed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_by_peer_) {
        // Data still arriving is thrown away, since only the close matters here.
        pending_.clear();
        if (!receive_some(deadline) && !closed_by_peer_)
            return false;
    }
    return true;
}

}  // namespace server_tests
