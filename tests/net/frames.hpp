#pragma once
// Wire frames for the network tests.

#include <cstdint>
#include <vector>

#include "net/packet.hpp"

namespace net_test {

// The frame of a message of protocol `id` with one int32 field, header written.
inline std::vector<std::uint8_t> frame(std::int16_t id, std::int32_t value) {
    Kestrel::CPacket p;
    p.set_protocol(id);
    p.push(value);
    p.record_size();
    return std::vector<std::uint8_t>(p.buffer().begin(), p.buffer().begin() + p.position());
}

}  // namespace net_test
