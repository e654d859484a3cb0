/*
 * Runs one background thread that polls a wake pipe, a listening socket and the accepted
 * connections, and appends what arrives to a buffer per connection. The constructor has the socket
 * listening and the port known before the thread starts; the destructor wakes the thread through
 * the pipe and joins it before closing descriptors. One mutex guards the connection list between
 * that thread and the callers. A connection is named by its index in accept order, and closed ones
 * stay in the list so that indexes keep their meaning. Free helpers poll a condition and measure
 * the process's descriptors and resident memory.
 */
#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace net_test {

LoopbackServer::LoopbackServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0)
        throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so parallel runs do not collide; getsockname below
    // reads back which one it chose.
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("bind");
    if (::listen(listen_fd_, 128) != 0)
        throw std::runtime_error("listen");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe2(wake_pipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
    const char b = 'x';
    // The byte makes the poll in run() return, which ends the thread. The descriptors may be
    // closed only after the join, since run() uses them until then.
    [[maybe_unused]] ssize_t n = ::write(wake_pipe_[1], &b, 1);
    thread_.join();
    for (auto& c : conns_) {
        if (c->open)
            ::close(c->fd);
    }
    ::close(listen_fd_);
    ::close(wake_pipe_[0]);
    ::close(wake_pipe_[1]);
}

void LoopbackServer::run() {
    std::vector<std::uint8_t> buf(4096);
    for (;;) {
        std::vector<pollfd> fds;
        // polled[i] belongs to fds[i + 2], because the pipe and the listener take the first two
        // slots. A connection accepted in this round is polled from the next one.
        std::vector<std::shared_ptr<Conn>> polled;
        fds.push_back({wake_pipe_[0], POLLIN, 0});
        fds.push_back({listen_fd_, POLLIN, 0});
        {
            // The lock covers only the snapshot, not the poll, so callers are not held up while
            // the thread waits.
            std::lock_guard lock(mutex_);
            for (auto& c : conns_) {
                if (!c->open)
                    continue;
                fds.push_back({c->fd, POLLIN, 0});
                polled.push_back(c);
            }
        }
        // A short timeout picks up connections closed by close() from another thread.
        if (::poll(fds.data(), fds.size(), 20) < 0 && errno != EINTR)
            return;
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard lock(mutex_);
                auto c = std::make_shared<Conn>();
                c->fd = fd;
                conns_.push_back(c);
                changed_.notify_all();
            }
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (fds[i + 2].revents == 0)
                continue;
            std::lock_guard lock(mutex_);
            Conn& c = *polled[i];
            // The connection may have been closed by close() since the snapshot, and its
            // descriptor number may already belong to something else.
            if (!c.open)
                continue;
            // MSG_DONTWAIT keeps recv from blocking while the mutex is held.
            const ssize_t n = ::recv(c.fd, buf.data(), buf.size(), MSG_DONTWAIT);
            if (n > 0) {
                c.received.insert(c.received.end(), buf.begin(), buf.begin() + n);
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                ::close(c.fd);
                c.open = false;
            }
            changed_.notify_all();
        }
    }
}

std::size_t LoopbackServer::accepted() const {
    std::lock_guard lock(mutex_);
    return conns_.size();
}

std::size_t LoopbackServer::open_connections() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& c : conns_)
        n += c->open ? 1 : 0;
    return n;
}

bool wait_until(const std::function<bool()>& condition, const std::function<void()>& each_round) {
    // A steady clock keeps the limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (each_round)
            each_round();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

LoopbackServer::Bytes LoopbackServer::received(std::size_t connection) const {
    std::lock_guard lock(mutex_);
    // An index not accepted yet gives an empty result, so wait_for_bytes can start before the
    // connection arrives.
    if (connection >= conns_.size())
        return {};
    return conns_[connection]->received;
}

bool LoopbackServer::send_to(std::size_t connection, const Bytes& bytes) {
    int fd = -1;
    {
        std::lock_guard lock(mutex_);
        if (connection >= conns_.size() || !conns_[connection]->open)
            return false;
        fd = conns_[connection]->fd;
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void LoopbackServer::close(std::size_t connection) {
    std::lock_guard lock(mutex_);
    if (connection >= conns_.size() || !conns_[connection]->open)
        return;
    ::close(conns_[connection]->fd);
    conns_[connection]->open = false;
}

std::size_t open_descriptor_count() {
    std::size_t n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) {
            // Skips "." and "..". The descriptor opendir itself uses is counted, which cancels out
            // when two counts are compared.
            if (e->d_name[0] != '.')
                ++n;
        }
        ::closedir(d);
    }
    return n;
}

std::size_t resident_bytes() {
    // The second field of statm is the resident size in pages; it stays 0 if the file cannot be
    // opened or parsed.
    std::size_t pages_total = 0, pages_resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%zu %zu", &pages_total, &pages_resident) != 2)
            pages_resident = 0;
        std::fclose(f);
    }
    return pages_resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace net_test
