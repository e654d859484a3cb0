#include "net/message_resolver.hpp"

#include <algorithm>
#include <cstring>

namespace Kestrel {

bool CMessageResolver::read_until(const std::uint8_t* source, std::int32_t& src_index,
                                  std::int32_t& remain_bytes) {
    const std::int32_t n = std::min(position_to_read_ - current_position_, remain_bytes);
    if (n > 0) {
        std::memcpy(message_buffer_.data() + current_position_, source + src_index,
                    static_cast<std::size_t>(n));
        src_index += n;
        current_position_ += n;
        remain_bytes -= n;
    }
    return current_position_ >= position_to_read_;
}

void CMessageResolver::clear_frame() {
    // Only the bytes of the frame just delivered can be non-zero: everything after them
    // has stayed zero since the last clear, so the clear costs what the frame cost.
    std::memset(message_buffer_.data(), 0, static_cast<std::size_t>(current_position_));
    current_position_ = 0;
    message_size_ = 0;
    position_to_read_ = 0;
}

}  // namespace Kestrel
