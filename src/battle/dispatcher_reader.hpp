#pragma once
// Reads the fields of one received battle message, never past the end of its body.
//
// A received packet carries the whole reassembly buffer: the frame (int16 body length, body)
// followed by zeros. The bytes after the body are not data from the server, so every read
// that would reach past the body fails like a read past the buffer (Kestrel::PacketError),
// and the dispatcher stops handling that message.

#include <cstdint>
#include <string>

#include "net/packet.hpp"

namespace battle {

class BodyReader {
  public:
    // The end of the body is taken from the frame's length header, limited to the buffer.
    explicit BodyReader(Kestrel::CPacket& msg);

    // False when the body is too short to hold a protocol id (a body length below 2).
    bool has_id() const { return end_ - Kestrel::Defines::HEADERSIZE >= 2; }
    // Bytes of the body not yet read.
    std::int32_t remaining() const;

    std::int16_t pop_protocol_id() { return checked(msg_.pop_protocol_id()); }
    std::int16_t pop_int16() { return checked(msg_.pop_int16()); }
    std::uint8_t pop_byte() { return checked(msg_.pop_byte()); }
    std::int32_t pop_int32() { return checked(msg_.pop_int32()); }
    // Non-finite values are read but fail: no position or time is built from them.
    float pop_float();
    // A float whatever its value, for a row that is skipped alone when it holds a
    // non-finite number (the rows of an array message).
    float pop_any_float() { return checked(msg_.pop_float()); }
    std::string pop_string() { return checked(msg_.pop_string()); }

    // A count of rows each at least `min_row_bytes` long, limited to the rows that the rest
    // of the body can hold; 0 or less gives 0.
    std::int32_t bounded_count(std::int32_t count, std::int32_t min_row_bytes) const;

  private:
    template <class T>
    T checked(T value) {
        if (msg_.position() > end_)
            throw Kestrel::PacketError("read past the end of the message body");
        return value;
    }

    Kestrel::CPacket& msg_;
    std::int32_t end_;
};

}  // namespace battle
