#pragma once
// The one message type of the Kestrel message package: a fixed 1024-byte buffer with a
// cursor, typed little-endian fields, and the process-wide pool that recycles packets
// built for sending.
//
// Wire frame: int16 body length (frame length - 2), int16 protocol id, then the fields in
// push order. Every multi-byte value is little-endian whatever the host's byte order.
//
// Packets built for sending are taken from the pool with CPacket::create(), which hands
// out a move-only PooledPacket: once it has been moved into a send or into destroy() the
// caller's handle is empty, so the packet can be neither touched again nor returned twice.
// A handle dropped without being sent puts its packet back on the pool. Received packets
// are plain CPacket objects owned by their dispatcher; they never enter the pool.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Kestrel {

class IPeer;

struct Defines {
    // Size of the length header in front of every frame.
    static constexpr std::int16_t HEADERSIZE = 2;
};

// Size of every packet buffer and the largest frame.
inline constexpr std::int32_t kPacketBufferSize = 1024;
// Largest valid body length (protocol id included).
inline constexpr std::int32_t kMaxBodyLength = kPacketBufferSize - Defines::HEADERSIZE;

using PacketBuffer = std::array<std::uint8_t, kPacketBufferSize>;
// The view through which a connection lends its reassembly buffer for one call.
using LentBuffer = std::span<const std::uint8_t, kPacketBufferSize>;

// A read-only one-value wrapper: the value is set by the constructor and only read after.
template <class T>
class Const {
  public:
    explicit Const(T value) : Value(std::move(value)) {}
    const T Value;
};

// A push or pop that would go outside the buffer, or a malformed string count. Nothing
// outside the buffer has been read or written when it is raised.
class PacketError : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

class PooledPacket;
class CPacket;

// Received packets are owned by whoever dequeues them and are recycled apart from the send
// pool: a packet given back is cleared over the bytes it ever held, so a reused one is
// indistinguishable from a fresh one (zeros after its frame) and the work per received
// frame follows the frame's length.
struct ReceivedPacketDeleter {
    void operator()(CPacket* packet) const noexcept;
};
using ReceivedPacket = std::unique_ptr<CPacket, ReceivedPacketDeleter>;

// A received packet over a copy of `frame` (at most 1024 bytes): cursor on the protocol
// id, id 0, zeros after the frame, delivered by `owner`.
ReceivedPacket make_received_packet(std::span<const std::uint8_t> frame,
                                    std::weak_ptr<IPeer> owner);

class CPacket {
  public:
    // A new zeroed buffer, cursor 0, id 0, no owner.
    CPacket() = default;
    // A received message: a copy of `frame` (at most 1024 bytes; the rest of the buffer
    // stays zero), the peer that delivered it, and the cursor on the protocol id.
    CPacket(std::span<const std::uint8_t> frame, std::weak_ptr<IPeer> owner);

    CPacket(const CPacket&) = delete;
    CPacket& operator=(const CPacket&) = delete;

    // Takes a packet from the pool and sets its protocol id: cursor 4, id at offsets 2-3.
    // Raises std::logic_error before the pool has been initialised.
    static PooledPacket create(std::int16_t protocol_id);
    // Returns a pooled packet to the pool; the handle is empty afterwards. An empty
    // handle is ignored, so no packet goes back twice.
    static void destroy(PooledPacket&& packet);

    const std::weak_ptr<IPeer>& owner() const { return owner_; }
    const PacketBuffer& buffer() const { return buffer_; }
    std::int32_t position() const { return position_; }
    std::int16_t protocol_id() const { return protocol_id_; }

    // Writing: each writes at the cursor and advances it. A write that does not fit
    // raises PacketError and leaves everything outside the buffer untouched.
    void set_protocol(std::int16_t protocol_id);
    void push(std::uint8_t data);
    void push(std::int16_t data);
    void push_int16(std::int16_t data) { push(data); }
    void push(std::int32_t data);
    void push(float data);
    // UTF-8 text as an int16 byte count followed by the bytes. Invalid UTF-8 in the
    // argument is sent as U+FFFD, so the wire always carries well-formed text.
    void push(std::string_view data);
    void push(const char* data) { push(std::string_view(data)); }
    void push(const std::string& data) { push(std::string_view(data)); }
    // Every other argument type (int literals of another width, double, bool, char, ...)
    // is refused at compile time so that a field can never change width by accident.
    template <class T>
    void push(T) = delete;

    // Writes (cursor - 2) as the int16 body length at offset 0; the cursor stays.
    void record_size();

    // Reading: each reads at the cursor and advances it; raises PacketError when the
    // value would reach past the buffer (a byte needs two bytes of room, as on the
    // sending side) or a string count is negative or reaches past the buffer.
    std::int16_t pop_protocol_id() { return pop_int16(); }
    std::int16_t pop_int16();
    std::uint8_t pop_byte();
    std::int32_t pop_int32();
    float pop_float();
    // Malformed UTF-8 becomes U+FFFD.
    std::string pop_string();

    // The target gets this packet's id, whole buffer and cursor.
    void copy_to(CPacket& target) const;
    // Like copy_to, but copies only the frame (the bytes before the cursor). Everything
    // after the cursor is never sent, so a send copy needs no more.
    void copy_frame_to(CPacket& target) const;
    // Copies `source` over the buffer from offset 0 and sets the cursor. Raises
    // PacketError when the source is longer than the buffer or the cursor outside it.
    void overwrite(std::span<const std::uint8_t> source, std::int32_t position);

  private:
    friend struct ReceivedPacketDeleter;
    friend ReceivedPacket make_received_packet(std::span<const std::uint8_t>, std::weak_ptr<IPeer>);

    void require_room(std::int32_t bytes, const char* what) const {
        // position_ is always within [0, 1024]; 64-bit arithmetic keeps any count safe.
        if (static_cast<std::int64_t>(position_) + bytes > kPacketBufferSize) [[unlikely]]
            fail(what);
    }
    // Kept out of line so that the checks of the hot paths stay a compare and a branch.
    [[noreturn]] static void fail(const char* what);
    // Notes that bytes before `end` may be non-zero.
    void touched(std::int32_t end) {
        if (end > dirty_)
            dirty_ = end;
    }
    void assign_frame(std::span<const std::uint8_t> frame);
    void write_u16(std::uint16_t value);
    void write_u32(std::uint32_t value);
    std::uint16_t read_u16();
    std::uint32_t read_u32();

    std::weak_ptr<IPeer> owner_;
    PacketBuffer buffer_{};
    std::int32_t position_ = 0;
    // Every byte from here on is zero.
    std::int32_t dirty_ = 0;
    std::int16_t protocol_id_ = 0;
};

// Sole owner of one pooled packet. Move-only. Dereferencing an empty handle raises
// std::logic_error instead of touching memory.
class PooledPacket {
  public:
    PooledPacket() = default;
    explicit PooledPacket(std::unique_ptr<CPacket> packet) : packet_(std::move(packet)) {}
    PooledPacket(PooledPacket&&) noexcept = default;
    PooledPacket& operator=(PooledPacket&& other) noexcept;
    PooledPacket(const PooledPacket&) = delete;
    PooledPacket& operator=(const PooledPacket&) = delete;
    // An abandoned packet goes back to the pool: never sent, never leaked.
    ~PooledPacket() {
        if (packet_)
            return_to_pool();
    }

    explicit operator bool() const { return packet_ != nullptr; }
    CPacket* operator->() const { return &get(); }
    CPacket& operator*() const { return get(); }
    CPacket& get() const {
        if (!packet_) [[unlikely]]
            fail_empty();
        return *packet_;
    }

    // Frees the packet without returning it to the pool.
    void discard() { packet_.reset(); }
    // Gives up ownership (used by the pool itself).
    std::unique_ptr<CPacket> release() { return std::move(packet_); }

  private:
    [[noreturn]] static void fail_empty();
    void return_to_pool() noexcept;

    std::unique_ptr<CPacket> packet_;
};

// The process-wide pool of packets for sending: a last-in-first-out stack that grows by
// its capacity whenever it runs empty and never shrinks.
class CPacketBufferManager {
  public:
    // A new empty stack filled with `capacity` packets; replaces any earlier stack.
    // Packets still out go onto the new stack when they come back.
    static void initialize(std::int32_t capacity);
    static bool initialized();
    // Raises std::logic_error before the first initialize.
    static std::unique_ptr<CPacket> pop();
    static void push(std::unique_ptr<CPacket> packet);
    // Packets on the stack now, and the size of each fill.
    static std::size_t count();
    static std::int32_t pool_capacity();
};

// --- the send path, inline: a packet is built field by field for every message ------------

inline PooledPacket CPacket::create(std::int16_t protocol_id) {
    PooledPacket packet(CPacketBufferManager::pop());
    packet->set_protocol(protocol_id);
    return packet;
}

inline void CPacket::destroy(PooledPacket&& packet) {
    if (std::unique_ptr<CPacket> p = packet.release())
        CPacketBufferManager::push(std::move(p));
}

inline void CPacket::write_u16(std::uint16_t value) {
    touched(position_ + 2);
    auto* p = buffer_.data() + position_;
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void CPacket::write_u32(std::uint32_t value) {
    touched(position_ + 4);
    auto* p = buffer_.data() + position_;
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    p[2] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

inline void CPacket::set_protocol(std::int16_t protocol_id) {
    protocol_id_ = protocol_id;
    position_ = Defines::HEADERSIZE;
    push(protocol_id);
}

inline void CPacket::push(std::uint8_t data) {
    // The byte is staged as an int16 (value, 0): the zero lands where the next field
    // starts, so a byte needs two bytes of room.
    require_room(2, "byte push past the end of the packet");
    write_u16(data);
    position_ += 1;
}

inline void CPacket::push(std::int16_t data) {
    require_room(2, "int16 push past the end of the packet");
    write_u16(static_cast<std::uint16_t>(data));
    position_ += 2;
}

inline void CPacket::push(std::int32_t data) {
    require_room(4, "int32 push past the end of the packet");
    write_u32(static_cast<std::uint32_t>(data));
    position_ += 4;
}

inline void CPacket::push(float data) {
    require_room(4, "float push past the end of the packet");
    write_u32(std::bit_cast<std::uint32_t>(data));
    position_ += 4;
}

inline void CPacket::record_size() {
    const auto size = static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(position_ - Defines::HEADERSIZE) & 0xFFFF);
    buffer_[0] = static_cast<std::uint8_t>(size & 0xFF);
    buffer_[1] = static_cast<std::uint8_t>(size >> 8);
    touched(2);
}

inline void CPacket::copy_frame_to(CPacket& target) const {
    target.protocol_id_ = protocol_id_;
    std::memcpy(target.buffer_.data(), buffer_.data(), static_cast<std::size_t>(position_));
    target.position_ = position_;
    target.touched(position_);
}

// UTF-8 helpers of the package: whether `text` is well-formed, and a copy with every
// malformed sequence replaced by U+FFFD.
bool is_valid_utf8(std::string_view text);
std::string sanitize_utf8(std::string_view text);

}  // namespace Kestrel
