// Frames per second through the client's send path (client service, connection copy,
// one-in-flight send queue, I/O thread) over a real loopback connection to a sink, against a
// blocking write loop of the same frames on a second loopback connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/runtime.hpp"
#include "net/client_service.hpp"
#include "net/io_runtime.hpp"
#include "ratio.hpp"

namespace {

// Each benchmark opens its own Sink, sends numbered frames in batches and ends an iteration only
// when the sink has counted every byte sent so far. The measured time therefore includes delivery,
// and no backlog carries over into the next iteration. The sink's thread runs until its peer
// closes, so a connection has to be closed before the Sink is destroyed. main compares the two
// rates in frames per second.
constexpr int kFramesPerBatch = 2000;
constexpr std::int16_t kMovingUserReq = 4114;
// The three 4-byte fields take 12 bytes; the length and the protocol id take 2 each.
constexpr std::size_t kFrameSize = 16;

// Accepts one connection on 127.0.0.1 and counts the bytes it reads until it closes.
class Sink {
  public:
    // Binds to port 0, so the kernel picks a free port, which getsockname then reads back.
    // Listening starts before the constructor returns, so a client can connect even if the thread
    // has not reached accept yet.
    Sink() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 4) != 0) {
            throw std::runtime_error("sink");
        }
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            std::vector<char> buf(1 << 16);
            for (;;) {
                const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
                // Zero means the peer closed and a negative value is an error; both end the count.
                if (n <= 0)
                    break;
                bytes_.fetch_add(static_cast<std::size_t>(n), std::memory_order_release);
            }
            ::close(fd);
        });
    }
    // The join comes first because the thread uses listen_ for its accept.
    ~Sink() {
        thread_.join();
        ::close(listen_);
    }
    std::uint16_t port() const { return port_; }
    // The total counts from the start of the connection, not per batch: with 32,000 bytes a batch,
    // the second call waits for 64,000.
    void wait_for(std::size_t total) const {
        while (bytes_.load(std::memory_order_acquire) < total)
            std::this_thread::yield();
    }

  private:
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<std::size_t> bytes_{0};
    std::thread thread_;
};

void BM_ClientSendPath(benchmark::State& state) {
    Sink sink;
    engine::Object* o = engine::create_object("bench client");
    auto* service = o->add_component<KestrelClient::CKestrelClientService>();
    service->connects("127.0.0.1", sink.port());
    // The connection is completed elsewhere, so wait here to keep its setup out of the timed loop.
    while (!service->is_connected())
        std::this_thread::yield();
    std::size_t sent = 0;
    std::int32_t sn = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFramesPerBatch; ++i) {
            Kestrel::PooledPacket p = Kestrel::CPacket::create(kMovingUserReq);
            p->push(++sn);
            p->push(1.5f);
            p->push(-2.0f);
            // The packet is moved into send, so each frame needs a new one from create.
            if (!service->send(std::move(p)))
                state.SkipWithError("send failed");
        }
        sent += kFramesPerBatch * kFrameSize;
        sink.wait_for(sent);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFramesPerBatch);
    // The sink is declared first and so destroyed last; its join can return only after the
    // client's connection has closed.
    service->QuitDisconnect();
    engine::destroy(o);
    engine::runtime().step(0.0f);
    Kestrel::IoRuntime::shutdown();
}
// Much of the work happens on the I/O and sink threads, which this thread's CPU time would miss,
// so the rate is taken from wall time.
BENCHMARK(BM_ClientSendPath)->UseRealTime();

void BM_BlockingWriteLoop(benchmark::State& state) {
    Sink sink;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(sink.port());
    // The same socket options as the client's connections.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    // The same 16-byte frames, one write each, as they would leave one by one.
    std::uint8_t frame[kFrameSize] = {0x0E, 0x00, 0x12, 0x10, 0,    0,    0,    0,
                                      0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    std::size_t sent = 0;
    std::int32_t sn = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFramesPerBatch; ++i) {
            ++sn;
            // Only the low 16 bits of the counter are written, so 300 becomes 0x2C, 0x01 and the
            // number wraps after 65,535. The sink counts bytes without reading them.
            frame[4] = static_cast<std::uint8_t>(sn & 0xFF);
            frame[5] = static_cast<std::uint8_t>((sn >> 8) & 0xFF);
            std::size_t done = 0;
            // A send may take only part of the frame, so continue from where it stopped.
            while (done < kFrameSize) {
                const ssize_t n = ::send(fd, frame + done, kFrameSize - done, MSG_NOSIGNAL);
                if (n <= 0) {
                    state.SkipWithError("write failed");
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
        }
        sent += kFramesPerBatch * kFrameSize;
        sink.wait_for(sent);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFramesPerBatch);
    ::close(fd);
}
BENCHMARK(BM_BlockingWriteLoop)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Set up the packet pool once, before the client benchmark creates packets.
    Kestrel::CPacketBufferManager::initialize(512);
    // If the blocking loop reaches 1,000,000 frames per second, the client path needs at least
    // 250,000 to meet the target.
    return ironmere_bench::run_with_ratio(argc, argv,
                                          {.name = "net_loopback",
                                           .numerator = "BM_ClientSendPath",
                                           .denominator = "BM_BlockingWriteLoop",
                                           .op = ">=",
                                           .target = 0.25,
                                           .figure = "items_per_second"});
}
