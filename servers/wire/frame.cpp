/*
 * Writes and reads length-prefixed little-endian frames: a two-byte body length, then the body,
 * which starts with an int16 id. FrameWriter leaves room for the length and fills it in at
 * finish(), FrameReader takes fields off a body in order, and StreamAssembler cuts a byte stream
 * into bodies. After a first failure each of the three stays failed.
 */
#include "servers/wire/frame.hpp"

#include <bit>
#include <cstring>

namespace server_wire {

FrameWriter::FrameWriter(std::int16_t id) {
    bytes_.reserve(kMaxFrame);
    // Room for the length, which finish() fills in.
    bytes_.push_back(0);
    bytes_.push_back(0);
    i16(id);
}

// Once one field does not fit, later ones are refused too, even if small enough, so no frame goes
// out with a gap.
bool FrameWriter::reserve(std::size_t n) {
    if (overflow_ || bytes_.size() + n > kMaxFrame) {
        overflow_ = true;
        return false;
    }
    return true;
}

FrameWriter& FrameWriter::u8(std::uint8_t v) {
    if (reserve(1))
        bytes_.push_back(v);
    return *this;
}

FrameWriter& FrameWriter::i16(std::int16_t v) {
    if (reserve(2)) {
        // Low byte first: 258 gives 02 01.
        auto u = static_cast<std::uint16_t>(v);
        bytes_.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return *this;
}

FrameWriter& FrameWriter::i32(std::int32_t v) {
    if (reserve(4)) {
        auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            bytes_.push_back(static_cast<std::uint8_t>((u >> shift) & 0xFF));
    }
    return *this;
}

FrameWriter& FrameWriter::f32(float v) {
    return i32(std::bit_cast<std::int32_t>(v));
}

FrameWriter& FrameWriter::str(std::string_view utf8) {
    // Length and text are reserved together, so a length is not written without its text. 0x7FFF
    // is the largest int16.
    if (utf8.size() > 0x7FFF || !reserve(2 + utf8.size())) {
        overflow_ = true;
        return *this;
    }
    i16(static_cast<std::int16_t>(utf8.size()));
    bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
    return *this;
}

std::vector<std::uint8_t> FrameWriter::finish() {
    if (overflow_)
        return {};
    // The length leaves out its own two bytes: an id and one i32 make 8 bytes and a length of 6.
    auto body = static_cast<std::uint16_t>(bytes_.size() - 2);
    bytes_[0] = static_cast<std::uint8_t>(body & 0xFF);
    bytes_[1] = static_cast<std::uint8_t>(body >> 8);
    return std::move(bytes_);
}

bool FrameReader::take(std::size_t n) {
    // pos_ never passes the end, so the subtraction cannot wrap.
    if (failed_ || body_.size() - pos_ < n) {
        failed_ = true;
        return false;
    }
    return true;
}

std::optional<std::uint8_t> FrameReader::u8() {
    if (!take(1))
        return std::nullopt;
    return body_[pos_++];
}

std::optional<std::int16_t> FrameReader::i16() {
    if (!take(2))
        return std::nullopt;
    auto u = static_cast<std::uint16_t>(body_[pos_] | (body_[pos_ + 1] << 8));
    pos_ += 2;
    return static_cast<std::int16_t>(u);
}

std::optional<std::int32_t> FrameReader::i32() {
    if (!take(4))
        return std::nullopt;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(body_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return static_cast<std::int32_t>(u);
}

std::optional<float> FrameReader::f32() {
    auto v = i32();
    if (!v)
        return std::nullopt;
    return std::bit_cast<float>(*v);
}

std::optional<std::string> FrameReader::str() {
    auto n = i16();
    // A negative length is refused before the cast, which would turn it into a huge size.
    if (!n || *n < 0 || !take(static_cast<std::size_t>(*n))) {
        failed_ = true;
        return std::nullopt;
    }
    std::string s(reinterpret_cast<const char*>(body_.data() + pos_), static_cast<std::size_t>(*n));
    pos_ += static_cast<std::size_t>(*n);
    return s;
}

void StreamAssembler::feed(std::span<const std::uint8_t> bytes,
                           std::vector<std::vector<std::uint8_t>>& out) {
    if (broken_)
        return;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::size_t at = 0;
    while (pending_.size() - at >= 2) {
        auto len = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(pending_[at] | (pending_[at + 1] << 8)));
        // A body holds at least the two-byte id. Prefixes from 0x8000 up read as negative and fail
        // here too. Bodies already put in out stay there.
        if (len < 2 || static_cast<std::size_t>(len) > kMaxBody) {
            broken_ = true;
            pending_.clear();
            return;
        }
        auto n = static_cast<std::size_t>(len);
        if (pending_.size() - at - 2 < n)
            break;
        out.emplace_back(pending_.begin() + static_cast<std::ptrdiff_t>(at + 2),
                         pending_.begin() + static_cast<std::ptrdiff_t>(at + 2 + n));
        at += 2 + n;
    }
    // An unfinished frame stays for the next call.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes)
        return text;
    // Cutting 61 C3 A9 to 2 bytes starts at A9, a continuation byte, and steps back to C3, leaving
    // 61.
    std::size_t cut = max_bytes;
    // Step back over continuation bytes so the cut lands before a lead byte.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

}  // namespace server_wire
