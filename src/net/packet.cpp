/*
 * Reads and writes packet fields in little-endian order at a cursor in a fixed buffer, and
 * recycles packets through two separate stores, each under its own spin lock. Outgoing packets
 * come from the pool, which initialize must fill before the first pop, and PooledPacket hands them
 * back through push. Received packets are built from a frame by make_received_packet and come back
 * through ReceivedPacketDeleter, which zeroes them before they wait as spares. Strings are made
 * valid UTF-8 on the way in and on the way out.
 */
#include "net/packet.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace Kestrel {

namespace {

// A lock held for a few instructions at a time, mostly by one I/O thread and the main
// thread: uncontended it costs one exchange and one store, where a mutex costs two calls.
// A waiter yields, so a holder that is growing the pool is not starved of its core.
class SpinLock {
  public:
    // The acquire here pairs with the release in unlock, so a new holder sees what the last one
    // wrote. The inner loop only reads, which spares the cache line from repeated writes while
    // waiting. The lock is not recursive: a second lock by its holder would spin forever.
    void lock() noexcept {
        while (locked_.exchange(true, std::memory_order_acquire)) {
            while (locked_.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    void unlock() noexcept { locked_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> locked_{false};
};

// The pool outlives every handle: it is created once and never destroyed, so a packet
// dropped during the process's exit still finds it.
struct Pool {
    SpinLock cs_buffer;
    std::vector<std::unique_ptr<CPacket>> stack;
    std::int32_t capacity = 0;
    // Kept apart from capacity because initialize accepts a capacity of 0, which therefore cannot
    // mean that the pool was never set up.
    bool initialized = false;

    // Under cs_buffer.
    void allocate() {
        // At least one packet is made even for a capacity of 0 or less, because pop takes the back
        // of the stack right after this call. Growth repeats the same step: with capacity 100, an
        // empty stack gains another 100.
        const std::int32_t n = std::max<std::int32_t>(capacity, 1);
        stack.reserve(stack.size() + static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i)
            stack.push_back(std::make_unique<CPacket>());
    }
};

Pool& pool() {
    static Pool* instance = new Pool;
    return *instance;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when malformed (the
// caller then replaces one byte and goes on, which groups like the usual decoders do for
// the cases that matter: every malformed byte yields at most one U+FFFD).
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80)
        return 1;
    std::size_t len = 0;
    char32_t min = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed, and this test also keeps the
    // loop below inside the text.
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: for E2 82 AC the value goes 2, then 130, then
        // 8364, which is U+20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach. Surrogates and values above U+10FFFF are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

void append_replacement(std::string& out) {
    out.append("\xEF\xBF\xBD");
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII runs are the common case.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = utf8_sequence_length(text, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string sanitize_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // For F0 9F 41 the lead wants four bytes and only three are there, so one replacement is
        // written, 9F is skipped and 41 is kept as 'A'. The result can be longer than the input,
        // since one bad byte may turn into three.
        const std::size_t len = utf8_sequence_length(text, i);
        if (len == 0) {
            append_replacement(out);
            ++i;
            // Skip the continuation bytes of the broken sequence so that one bad lead
            // with its tail gives one replacement character.
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                ++i;
            continue;
        }
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

// ---------------------------------------------------------------------------------------

CPacket::CPacket(std::span<const std::uint8_t> frame, std::weak_ptr<IPeer> owner)
    : owner_(std::move(owner)), position_(Defines::HEADERSIZE) {
    assign_frame(frame);
}

// A frame longer than the buffer is cut to fit. The length goes to touched because the deleter
// clears only the first dirty_ bytes, so a write that went unreported could leave old data in a
// spare.
void CPacket::assign_frame(std::span<const std::uint8_t> frame) {
    const std::size_t n = std::min(frame.size(), buffer_.size());
    if (n > 0)
        std::memcpy(buffer_.data(), frame.data(), n);
    touched(static_cast<std::int32_t>(n));
}

// --- recycling of received packets ------------------------------------------------------

namespace {

struct ReceivedRecycler {
    // Enough for a burst of frames between two main-thread frames; more are freed.
    static constexpr std::size_t kKept = 64;
    SpinLock mutex;
    // Raw pointers that the list owns while they wait here; taking one out passes ownership to the
    // new ReceivedPacket.
    std::vector<CPacket*> spare;
};

ReceivedRecycler& received_recycler() {
    static ReceivedRecycler* instance = [] {
        auto* r = new ReceivedRecycler;
        // The deleter is noexcept, so its push_back must not need to allocate; reserving all kKept
        // places up front ensures that.
        r->spare.reserve(ReceivedRecycler::kKept);
        return r;
    }();
    return *instance;
}

}  // namespace

// Reuses a spare when there is one and allocates otherwise. The lock covers only taking the
// pointer; the frame is copied after it is released.
ReceivedPacket make_received_packet(std::span<const std::uint8_t> frame,
                                    std::weak_ptr<IPeer> owner) {
    CPacket* packet = nullptr;
    {
        ReceivedRecycler& r = received_recycler();
        std::lock_guard lock(r.mutex);
        if (!r.spare.empty()) {
            packet = r.spare.back();
            r.spare.pop_back();
        }
    }
    if (packet == nullptr)
        return ReceivedPacket(new CPacket(frame, std::move(owner)));
    // A spare is all zeros, cursor 0 and id 0 (see the deleter).
    packet->owner_ = std::move(owner);
    // The deleter left the cursor at 0, so it is moved past the header here, just as the
    // constructor does, and the first pop reads the protocol id.
    packet->position_ = Defines::HEADERSIZE;
    packet->assign_frame(frame);
    return ReceivedPacket(packet);
}

void ReceivedPacketDeleter::operator()(CPacket* packet) const noexcept {
    if (packet == nullptr)
        return;
    // Clears just the used part: a packet that held a 20-byte frame costs 20 bytes, not the whole
    // buffer. This runs before the lock is taken, to keep the locked section short.
    std::memset(packet->buffer_.data(), 0, static_cast<std::size_t>(packet->dirty_));
    packet->dirty_ = 0;
    packet->position_ = 0;
    packet->protocol_id_ = 0;
    // A waiting spare must not keep a reference to the peer of its last frame.
    packet->owner_.reset();
    ReceivedRecycler& r = received_recycler();
    {
        std::lock_guard lock(r.mutex);
        if (r.spare.size() < ReceivedRecycler::kKept) {
            r.spare.push_back(packet);  // within the reserved capacity: no allocation
            return;
        }
    }
    delete packet;
}

// ---------------------------------------------------------------------------------------

void CPacket::fail(const char* what) {
    throw PacketError(what);
}

// Neither checks room nor moves the cursor; the caller does both. Bytes 34 12 give 0x1234.
std::uint16_t CPacket::read_u16() {
    const auto* p = buffer_.data() + position_;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t CPacket::read_u32() {
    const auto* p = buffer_.data() + position_;
    // The bytes are widened to unsigned before shifting, because a promoted int shifted by 24
    // could run into its sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Writes a two-byte length and then the bytes, with no terminator. The length counts bytes after
// sanitizing, not characters: "hé" becomes 03 00 68 C3 A9 and moves the cursor by 5.
void CPacket::push(std::string_view data) {
    std::string sanitized;
    if (!is_valid_utf8(data)) {
        sanitized = sanitize_utf8(data);
        data = sanitized;
    }
    require_room(2, "string push past the end of the packet");
    write_u16(static_cast<std::uint16_t>(data.size() & 0xFFFF));
    position_ += 2;
    // The size is capped at one more than the buffer holds, so a huge length cannot wrap in the
    // cast to int32 and still fails the check.
    require_room(
        static_cast<std::int32_t>(std::min<std::size_t>(data.size(), kPacketBufferSize + 1)),
        "string push past the end of the packet");
    if (!data.empty())
        std::memcpy(buffer_.data() + position_, data.data(), data.size());
    position_ += static_cast<std::int32_t>(data.size());
    touched(position_);
}

std::int16_t CPacket::pop_int16() {
    require_room(2, "int16 pop past the end of the packet");
    // The cast brings back the sign: FF FF is read as -1.
    const auto v = static_cast<std::int16_t>(read_u16());
    position_ += 2;
    return v;
}

std::uint8_t CPacket::pop_byte() {
    require_room(2, "byte pop past the end of the packet");
    const auto v = static_cast<std::uint8_t>(read_u16() & 0xFF);
    position_ += 1;
    return v;
}

std::int32_t CPacket::pop_int32() {
    require_room(4, "int32 pop past the end of the packet");
    const auto v = static_cast<std::int32_t>(read_u32());
    position_ += 4;
    return v;
}

float CPacket::pop_float() {
    require_room(4, "float pop past the end of the packet");
    // The four bytes are taken as the bit pattern of the float, without numeric conversion: 00 00
    // 80 3F is 0x3F800000, which is 1.0.
    const float v = std::bit_cast<float>(read_u32());
    position_ += 4;
    return v;
}

std::string CPacket::pop_string() {
    require_room(2, "string pop past the end of the packet");
    const auto count = static_cast<std::int16_t>(read_u16());
    if (count < 0)
        throw PacketError("string pop with a negative count");
    // Prefix and body are checked together before the cursor moves, so a string that runs past the
    // end throws with the cursor still on its prefix.
    require_room(2 + count, "string pop past the end of the packet");
    position_ += 2;
    std::string_view raw(reinterpret_cast<const char*>(buffer_.data() + position_),
                         static_cast<std::size_t>(count));
    // The cursor moves by the count on the wire, even when sanitizing below returns a string of
    // another length.
    position_ += count;
    if (is_valid_utf8(raw))
        return std::string(raw);
    return sanitize_utf8(raw);
}

void CPacket::copy_to(CPacket& target) const {
    target.set_protocol(protocol_id_);
    // Comes after set_protocol so that the target ends up with exactly this packet's bytes and
    // cursor. The owner is not passed on.
    target.overwrite(buffer_, position_);
}

// Both checks come before the copy, so a refused call changes nothing. A source shorter than the
// buffer leaves the bytes after it as they were. A cursor equal to the buffer size is accepted and
// stands at the end.
void CPacket::overwrite(std::span<const std::uint8_t> source, std::int32_t position) {
    if (source.size() > buffer_.size())
        throw PacketError("overwrite with a source longer than the packet");
    if (position < 0 || position > kPacketBufferSize)
        throw PacketError("overwrite with a cursor outside the packet");
    if (!source.empty())
        std::memcpy(buffer_.data(), source.data(), source.size());
    touched(static_cast<std::int32_t>(source.size()));
    position_ = position;
}

// ---------------------------------------------------------------------------------------

PooledPacket& PooledPacket::operator=(PooledPacket&& other) noexcept {
    // Without this test, assigning a handle to itself would move its packet into old and leave the
    // handle empty.
    if (this != &other) {
        PooledPacket old(std::move(*this));
        packet_ = std::move(other.packet_);
    }
    return *this;
}

void PooledPacket::return_to_pool() noexcept {
    try {
        // The move empties this handle whatever happens in push, and push ignores a null packet,
        // so an empty handle may come here too.
        CPacketBufferManager::push(std::move(packet_));
    } catch (...) {
        // Out of memory while growing the stack: the packet is freed instead.
    }
}

void PooledPacket::fail_empty() {
    throw std::logic_error("use of an empty packet handle (already sent or destroyed)");
}

// ---------------------------------------------------------------------------------------

void CPacketBufferManager::initialize(std::int32_t capacity) {
    Pool& p = pool();
    std::vector<std::unique_ptr<CPacket>> old;
    {
        std::lock_guard lock(p.cs_buffer);
        // Only the packets waiting in the pool are replaced. Those out in handles come back
        // through push later, so the count can then exceed the capacity.
        old.swap(p.stack);
        p.capacity = capacity;
        p.initialized = true;
        p.allocate();
    }
    // The old packets are freed outside the lock.
}

bool CPacketBufferManager::initialized() {
    Pool& p = pool();
    std::lock_guard lock(p.cs_buffer);
    return p.initialized;
}

std::unique_ptr<CPacket> CPacketBufferManager::pop() {
    Pool& p = pool();
    std::lock_guard lock(p.cs_buffer);
    if (!p.initialized)
        throw std::logic_error("the packet pool has not been initialised");
    if (p.stack.empty())
        p.allocate();
    // The packet returned last is handed out first. Neither pop nor push resets its contents.
    std::unique_ptr<CPacket> packet = std::move(p.stack.back());
    p.stack.pop_back();
    return packet;
}

void CPacketBufferManager::push(std::unique_ptr<CPacket> packet) {
    if (!packet)
        return;
    Pool& p = pool();
    std::lock_guard lock(p.cs_buffer);
    // The stack has no upper limit: after a burst it keeps the extra packets until the next
    // initialize.
    p.stack.push_back(std::move(packet));
}

std::size_t CPacketBufferManager::count() {
    Pool& p = pool();
    std::lock_guard lock(p.cs_buffer);
    // Counts the waiting packets only, not those held in handles, and may be out of date as soon
    // as the lock is released.
    return p.stack.size();
}

std::int32_t CPacketBufferManager::pool_capacity() {
    Pool& p = pool();
    std::lock_guard lock(p.cs_buffer);
    // The number given to initialize, unchanged: it can read 0 although allocate then makes one
    // packet at a time.
    return p.capacity;
}

}  // namespace Kestrel
