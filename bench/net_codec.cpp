// Building one movement report the way the game sends it, against one 1024-byte copy.
//
// Ours: a packet from the pool, the protocol id and the three fields of MOVING_USER_REQ
// (int32 SN, float x, float z), the connection's private copy (the frame only, into a copy
// the connection recycles) with its size header, and the packet back to the pool.

#include <array>
#include <cstdint>
#include <cstring>

#include "net/packet.hpp"
#include "ratio.hpp"

namespace {

constexpr std::int16_t kMovingUserReq = 4114;

void BM_MovingUserReq(benchmark::State& state) {
    Kestrel::CPacketBufferManager::initialize(512);
    Kestrel::CPacket copy;
    std::int32_t sn = 1;
    float x = 1.5f;
    for (auto _ : state) {
        Kestrel::PooledPacket p = Kestrel::CPacket::create(kMovingUserReq);
        p->push(sn);
        p->push(x);
        p->push(-x);
        p->copy_frame_to(copy);
        copy.record_size();
        Kestrel::CPacket::destroy(std::move(p));
        benchmark::DoNotOptimize(copy.buffer().data());
        benchmark::ClobberMemory();
        ++sn;
        x += 0.25f;
    }
}
BENCHMARK(BM_MovingUserReq);

void BM_Memcpy1024(benchmark::State& state) {
    std::array<std::uint8_t, 1024> src{};
    std::array<std::uint8_t, 1024> dst{};
    src[7] = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(src.data());
        std::memcpy(dst.data(), src.data(), dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy1024);

}  // namespace

int main(int argc, char** argv) {
    return ironmere_bench::run_with_ratio(argc, argv,
                                          {.name = "net_codec",
                                           .numerator = "BM_MovingUserReq",
                                           .denominator = "BM_Memcpy1024",
                                           .op = "<=",
                                           .target = 2});
}
