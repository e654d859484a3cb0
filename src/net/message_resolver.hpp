#pragma once
// Cuts a TCP byte stream into whole frames. A frame may be split anywhere (also inside its
// two header bytes) across any number of receives, and one receive may hold any number of
// frames; each frame is handed over exactly once, in order, in the resolver's own buffer,
// which holds zeros after the frame.

#include <cstdint>
#include <functional>

#include "net/packet.hpp"

namespace Kestrel {

using CompletedMessageCallback = std::function<void(Const<LentBuffer>)>;

class CMessageResolver {
  public:
    // Feeds the bytes [offset, offset + transffered) of `buffer`. Calls `callback` for each
    // completed frame. Returns false when a header announces a body length outside
    // 0..1022: the stream cannot be followed, and the rest of this receive is dropped.
    // Offsets and counts outside `buffer` are refused the same way.
    template <class Callback>
    bool on_receive(std::span<const std::uint8_t> buffer, std::int32_t offset,
                    std::int32_t transffered, Callback&& callback);

    std::int32_t message_size() const { return message_size_; }
    std::int32_t current_position() const { return current_position_; }
    std::int32_t position_to_read() const { return position_to_read_; }
    const PacketBuffer& message_buffer() const { return message_buffer_; }

  private:
    // Copies up to what the current step needs; true when the step is complete.
    bool read_until(const std::uint8_t* source, std::int32_t& src_index,
                    std::int32_t& remain_bytes);
    void clear_frame();

    std::int32_t message_size_ = 0;
    PacketBuffer message_buffer_{};
    std::int32_t current_position_ = 0;
    std::int32_t position_to_read_ = 0;
};

template <class Callback>
bool CMessageResolver::on_receive(std::span<const std::uint8_t> buffer, std::int32_t offset,
                                  std::int32_t transffered, Callback&& callback) {
    if (offset < 0 || transffered < 0 ||
        static_cast<std::int64_t>(offset) + transffered >
            static_cast<std::int64_t>(buffer.size())) {
        return false;
    }
    std::int32_t remain_bytes = transffered;
    std::int32_t src_index = offset;
    while (remain_bytes > 0) {
        if (current_position_ < Defines::HEADERSIZE) {
            position_to_read_ = Defines::HEADERSIZE;
            if (!read_until(buffer.data(), src_index, remain_bytes))
                return true;
            // The body length is a signed int16.
            message_size_ = static_cast<std::int16_t>(
                static_cast<std::uint16_t>(message_buffer_[0] | (message_buffer_[1] << 8)));
            if (message_size_ < 0 || message_size_ > kMaxBodyLength)
                return false;
            position_to_read_ = message_size_ + Defines::HEADERSIZE;
        }
        if (read_until(buffer.data(), src_index, remain_bytes)) {
            try {
                callback(Const<LentBuffer>(LentBuffer(message_buffer_)));
            } catch (...) {
                clear_frame();
                throw;
            }
            clear_frame();
        }
    }
    return true;
}

}  // namespace Kestrel
