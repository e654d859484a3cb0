// Received frames of 12 to 40 bytes, split at random points, through the stream reassembly
// and the peer's copy of each frame into a received packet; against copying the same
// frames, already cut, into fresh zeroed 1024-byte buffers.
//
// The figure is baseline time / our time (higher is better). Our work per frame follows the
// frame's length: the reassembly buffer is cleared only over the frame just delivered, the
// received packet copies only the frame, and a received packet given back is cleared only
// over the bytes it held before it serves the next frame; every byte after a frame still
// reads as zero, as in the baseline's zeroed buffers.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "net/message_resolver.hpp"
#include "net/packet.hpp"
#include "net/remote_server_peer.hpp"
#include "ratio.hpp"

namespace {

struct Stream {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> frame_starts;
    std::vector<std::size_t> receive_sizes;  // random cuts, at most 1024 each
};

const Stream& stream() {
    static const Stream s = [] {
        Stream st;
        std::mt19937 rng(1234);
        std::uniform_int_distribution<int> length(12, 40);
        std::uniform_int_distribution<int> byte(1, 255);
        for (int f = 0; f < 4096; ++f) {
            const int total = length(rng);
            const int body = total - 2;
            st.frame_starts.push_back(st.bytes.size());
            st.bytes.push_back(static_cast<std::uint8_t>(body));
            st.bytes.push_back(0);
            for (int i = 0; i < body; ++i)
                st.bytes.push_back(static_cast<std::uint8_t>(byte(rng)));
        }
        std::uniform_int_distribution<int> cut(1, 200);
        for (std::size_t at = 0; at < st.bytes.size();) {
            const std::size_t n =
                std::min<std::size_t>(static_cast<std::size_t>(cut(rng)), st.bytes.size() - at);
            st.receive_sizes.push_back(n);
            at += n;
        }
        return st;
    }();
    return s;
}

void BM_Reassembly(benchmark::State& state) {
    const Stream& s = stream();
    Kestrel::CMessageResolver resolver;
    std::size_t delivered = 0;
    for (auto _ : state) {
        std::size_t at = 0;
        for (std::size_t n : s.receive_sizes) {
            // Each receive is a window onto the bytes as the socket left them.
            const auto offset = static_cast<std::int32_t>(at);
            at += n;
            resolver.on_receive(s.bytes, offset, static_cast<std::int32_t>(n),
                                [&](Kestrel::Const<Kestrel::LentBuffer> b) {
                                    Kestrel::ReceivedPacket p =
                                        KestrelClient::CRemoteServerPeer::copy_frame(b.Value, {});
                                    benchmark::DoNotOptimize(p.get());
                                    ++delivered;
                                });
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(delivered));
}
BENCHMARK(BM_Reassembly);

void BM_CopyIntoFreshBuffers(benchmark::State& state) {
    const Stream& s = stream();
    std::size_t delivered = 0;
    for (auto _ : state) {
        for (std::size_t f = 0; f < s.frame_starts.size(); ++f) {
            const std::size_t start = s.frame_starts[f];
            const std::size_t end =
                f + 1 < s.frame_starts.size() ? s.frame_starts[f + 1] : s.bytes.size();
            auto buffer = std::make_unique<std::array<std::uint8_t, 1024>>();
            std::memcpy(buffer->data(), s.bytes.data() + start, end - start);
            benchmark::DoNotOptimize(buffer.get());
            ++delivered;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(delivered));
}
BENCHMARK(BM_CopyIntoFreshBuffers);

}  // namespace

int main(int argc, char** argv) {
    return ironmere_bench::run_with_ratio(argc, argv,
                                          {.name = "net_reassembly",
                                           .numerator = "BM_CopyIntoFreshBuffers",
                                           .denominator = "BM_Reassembly",
                                           .op = ">=",
                                           .target = 0.5});
}
