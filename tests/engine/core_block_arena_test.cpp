// The arena the engine's targets come from: blocks that never overlap, whatever their sizes
// and whichever thread gives them back, a freed block handed out again only for its own size
// class, and large blocks left to the general heap.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "engine/block_arena.hpp"

namespace {

using engine::detail::BlockArena;

struct Block {
    unsigned char* at = nullptr;
    std::size_t bytes = 0;
    unsigned char mark = 0;
};

Block take(BlockArena& arena, std::size_t bytes, unsigned char mark) {
    auto* at = static_cast<unsigned char*>(arena.allocate(bytes));
    std::memset(at, mark, bytes);
    return Block{at, bytes, mark};
}

// Every block still holds its own mark: no other block was carved over it.
void expect_intact(const std::vector<Block>& blocks) {
    for (const Block& b : blocks) {
        const bool intact =
            std::all_of(b.at, b.at + b.bytes, [&](unsigned char c) { return c == b.mark; });
        EXPECT_TRUE(intact) << "a block of " << b.bytes << " bytes was written over";
    }
}

TEST(BlockArena, BlocksOfEverySizeAreAlignedAndApart) {
    BlockArena arena;
    const std::vector<std::size_t> sizes = {0,    1,    15,   16,   17,   48,    100,
                                            1000, 4080, 4095, 4096, 4097, 10000, 100000};
    std::vector<Block> blocks;
    for (int round = 0; round < 50; ++round) {
        for (std::size_t bytes : sizes) {
            blocks.push_back(take(arena, bytes, static_cast<unsigned char>(blocks.size() % 251)));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().at) % BlockArena::kGrain, 0u)
                << bytes;
        }
    }
    expect_intact(blocks);
    // No two blocks share a byte (a zero-byte request still takes a grain of its own).
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
    for (const Block& b : blocks) {
        const auto at = reinterpret_cast<std::uintptr_t>(b.at);
        spans.emplace_back(at, at + std::max<std::size_t>(b.bytes, 1));
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first);
    for (const Block& b : blocks)
        arena.free(b.at, b.bytes);
}

TEST(BlockArena, AFreedBlockReturnsOnlyForItsOwnSizeClass) {
    BlockArena arena;
    void* small = arena.allocate(40);  // the 48-byte class
    void* other = arena.allocate(64);
    arena.free(small, 40);
    // Another class does not take it...
    void* larger = arena.allocate(64);
    EXPECT_NE(larger, small);
    // ...any request of its own class does, the last freed first.
    void* again = arena.allocate(33);
    EXPECT_EQ(again, small);
    void* a = arena.allocate(48);
    void* b = arena.allocate(48);
    arena.free(a, 48);
    arena.free(b, 48);
    EXPECT_EQ(arena.allocate(48), b);
    EXPECT_EQ(arena.allocate(48), a);
    // Large blocks are the general heap's: freeing one feeds no class.
    void* big = arena.allocate(BlockArena::kLargest + 1);
    arena.free(big, BlockArena::kLargest + 1);
    void* next = arena.allocate(BlockArena::kLargest);
    EXPECT_NE(next, big);
    for (void* p : {other, larger})
        arena.free(p, 64);
    for (void* p : {again, a, b})
        arena.free(p, 48);
    arena.free(next, BlockArena::kLargest);
}

TEST(BlockArena, ChunksAreTakenOnlyAsTheyFill) {
    BlockArena arena;
    EXPECT_EQ(arena.chunk_count(), 0u);
    std::vector<void*> blocks;
    const std::size_t per_chunk = BlockArena::kChunkBytes / BlockArena::kLargest;
    for (std::size_t i = 0; i < per_chunk; ++i)
        blocks.push_back(arena.allocate(BlockArena::kLargest));
    EXPECT_EQ(arena.chunk_count(), 1u);
    blocks.push_back(arena.allocate(BlockArena::kLargest));
    EXPECT_EQ(arena.chunk_count(), 2u);
    // Freed blocks are used again before any new chunk.
    for (void* p : blocks)
        arena.free(p, BlockArena::kLargest);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = arena.allocate(BlockArena::kLargest);
    EXPECT_EQ(arena.chunk_count(), 2u);
    for (void* p : blocks)
        arena.free(p, BlockArena::kLargest);
}

// Threads take blocks and hand some to a neighbour, which gives them back: a freed block must
// never be handed out twice, so every block keeps its mark until its owner frees it.
TEST(BlockArena, BlocksTakenAndFreedOnSeveralThreadsStayApart) {
    BlockArena arena;
    constexpr int kThreads = 4;
    std::mutex handoff_mutex;
    std::vector<std::vector<Block>> handoff(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<unsigned>(t) + 1);
            std::uniform_int_distribution<std::size_t> size(1, 300);
            std::vector<Block> own;
            for (int i = 0; i < 4000; ++i) {
                own.push_back(take(arena, size(rng), static_cast<unsigned char>(t * 50 + i % 50)));
                if (own.size() > 64) {
                    const Block b = own[rng() % own.size()];
                    std::erase_if(own, [&](const Block& x) { return x.at == b.at; });
                    const std::lock_guard lock(handoff_mutex);
                    handoff[(t + 1) % kThreads].push_back(b);
                }
                std::vector<Block> given;
                {
                    const std::lock_guard lock(handoff_mutex);
                    given.swap(handoff[t]);
                }
                expect_intact(given);
                for (const Block& b : given)
                    arena.free(b.at, b.bytes);
            }
            expect_intact(own);
            for (const Block& b : own)
                arena.free(b.at, b.bytes);
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (const std::vector<Block>& left : handoff) {
        expect_intact(left);
        for (const Block& b : left)
            arena.free(b.at, b.bytes);
    }
}

// The process's own arena across a fork: another thread keeps taking and freeing blocks, and
// a child forked at any moment must still be able to take one (a lock held at the fork would
// never be let go in the child).
TEST(BlockArena, AForkedChildCanTakeBlocksWhileAnotherThreadIsBusy) {
    BlockArena& arena = engine::detail::target_arena();
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            void* p = arena.allocate(64);
            arena.free(p, 64);
        }
    });
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            void* p = arena.allocate(64);
            arena.free(p, 64);
            ::_exit(0);
        }
        int status = 0;
        pid_t done = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((done = ::waitpid(child, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (done == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        if (done != child) {
            ADD_FAILURE() << "the child of round " << round << " hung taking a block";
            break;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    stop = true;
    busy.join();
}

}  // namespace
