/*
 * Reads a message body within the length its header states, and turns bad floats and oversized
 * counts into errors or smaller loops.
 */
#include "battle/dispatcher_reader.hpp"

#include <algorithm>
#include <cmath>

namespace battle {

BodyReader::BodyReader(Kestrel::CPacket& msg) : msg_(msg) {
    const auto& b = msg.buffer();
    // Low byte first and signed: bytes FF FF give -1, which the clamp turns into an empty body.
    const auto length = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
    end_ = std::clamp<std::int32_t>(Kestrel::Defines::HEADERSIZE + std::int32_t{length},
                                    Kestrel::Defines::HEADERSIZE, Kestrel::kPacketBufferSize);
}

std::int32_t BodyReader::remaining() const {
    return std::max<std::int32_t>(end_ - msg_.position(), 0);
}

float BodyReader::pop_float() {
    const float v = checked(msg_.pop_float());
    if (!std::isfinite(v))
        throw Kestrel::PacketError("non-finite float in a message");
    return v;
}

std::int32_t BodyReader::bounded_count(std::int32_t count, std::int32_t min_row_bytes) const {
    if (count <= 0)
        return 0;
    // With 25 bytes left and rows of 12, a count of 10 becomes 2.
    const std::int32_t fit = remaining() / std::max<std::int32_t>(min_row_bytes, 1);
    return std::min(count, fit);
}

}  // namespace battle
