#pragma once
// Memory for the engine's own targets (objects, transforms, components, each with its life
// block at its head).
//
// A battle holds tens of thousands of these, and every frame reads a few cache lines of
// each. Taken from the general heap they lie scattered over some 100 MB of small pages, so
// that most of those reads first miss the address translation as well. The arena carves
// them from 2 MiB chunks that ask the kernel for huge pages (a hint; without them the
// chunks are plain pages), in the order they are made, so a unit's pieces lie together.
//
// Blocks come in size classes of 16 bytes up to kLargest; a freed block waits on its class's
// list for the next block of that class (the last one freed is handed out first). Larger
// blocks come from the general heap. Chunks are kept for the life of the arena: a battle
// that ends leaves its blocks for the next one, and the arena's size is that of the largest
// set of targets alive at one time.
//
// Blocks may be taken and freed on any thread, and the process may fork at any time.

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

namespace engine::detail {

class BlockArena {
  public:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLargest = 4096;
    static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;

    BlockArena() = default;
    // Gives the chunks back; every block in them must have been freed.
    ~BlockArena();
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

    // A block of at least `bytes` bytes, aligned to kGrain. Throws std::bad_alloc when the
    // system has no memory left.
    void* allocate(std::size_t bytes);
    // Gives back a block from allocate; `bytes` is the size it was asked for.
    void free(void* block, std::size_t bytes) noexcept;

    // The chunks taken from the system so far.
    std::size_t chunk_count() const;

  private:
    friend BlockArena& target_arena();
    struct FreeBlock {
        FreeBlock* next;
    };
    static std::size_t class_of(std::size_t bytes) noexcept { return (bytes - 1) / kGrain; }
    void add_chunk();

    mutable std::mutex mutex_;
    std::array<FreeBlock*, kLargest / kGrain> free_{};
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::vector<void*> chunks_;
};

// The arena the engine's targets come from (it lives as long as the process).
BlockArena& target_arena();

}  // namespace engine::detail
