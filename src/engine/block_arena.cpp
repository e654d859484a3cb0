#include "engine/block_arena.hpp"

#include <pthread.h>
#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace engine::detail {

namespace {

std::size_t rounded(std::size_t bytes) noexcept {
    const std::size_t at_least_one = bytes == 0 ? 1 : bytes;
    return (at_least_one + BlockArena::kGrain - 1) / BlockArena::kGrain * BlockArena::kGrain;
}

}  // namespace

BlockArena::~BlockArena() {
    for (void* chunk : chunks_)
        munmap(chunk, kChunkBytes);
}

void* BlockArena::allocate(std::size_t bytes) {
    const std::size_t size = rounded(bytes);
    if (size > kLargest)
        return ::operator new(size);
    const std::lock_guard lock(mutex_);
    FreeBlock*& head = free_[class_of(size)];
    if (head != nullptr) {
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    if (next_ == nullptr || static_cast<std::size_t>(end_ - next_) < size)
        add_chunk();
    void* block = next_;
    next_ += size;
    return block;
}

void BlockArena::free(void* block, std::size_t bytes) noexcept {
    if (block == nullptr)
        return;
    const std::size_t size = rounded(bytes);
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::lock_guard lock(mutex_);
    FreeBlock*& head = free_[class_of(size)];
    head = new (block) FreeBlock{head};
}

std::size_t BlockArena::chunk_count() const {
    const std::lock_guard lock(mutex_);
    return chunks_.size();
}

void BlockArena::add_chunk() {
    // Twice the size, so that a chunk aligned to its own size fits in it: a huge page can
    // only back a range aligned to one.
    const std::size_t mapped = 2 * kChunkBytes;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kChunkBytes - 1) & ~(std::uintptr_t{kChunkBytes} - 1);
    const std::size_t head = aligned - start;
    if (head > 0)
        munmap(raw, head);
    if (const std::size_t tail = mapped - head - kChunkBytes; tail > 0)
        munmap(reinterpret_cast<void*>(aligned + kChunkBytes), tail);
    auto* chunk = reinterpret_cast<char*>(aligned);
    // A hint: where the kernel has no huge pages to give, the chunk keeps small ones.
    madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
    try {
        chunks_.push_back(chunk);
    } catch (...) {
        munmap(chunk, kChunkBytes);
        throw;
    }
    // The rest of the previous chunk (less than the block that did not fit) stays unused.
    next_ = chunk;
    end_ = chunk + kChunkBytes;
}

BlockArena& target_arena() {
    // Never destroyed: targets may still be given back while the process's statics go.
    static BlockArena* const arena = [] {
        auto* made = new BlockArena();
        // A child forked while another thread held the lock would never see it let go: the
        // fork waits for the lock, and both sides let it go after.
        pthread_atfork([] { target_arena().mutex_.lock(); }, [] { target_arena().mutex_.unlock(); },
                       [] { target_arena().mutex_.unlock(); });
        return made;
    }();
    return *arena;
}

}  // namespace engine::detail
