#pragma once
// The stand-in servers' own wire codec. It is written independently of the client's message
// package on purpose: a fault in the client's encoding shows up as a mismatch here instead of
// hiding behind the same fault on both sides.
//
// Frame: int16 body length (little-endian), then the body: int16 message id, then fields.
// Fields: byte, int16, int32, float (IEEE single), string (int16 byte count, UTF-8 bytes).
// A frame is at most 1024 bytes, so a body is at most 1022 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace server_wire {

inline constexpr std::size_t kMaxFrame = 1024;
inline constexpr std::size_t kMaxBody = kMaxFrame - 2;

// Builds one frame. A field that would not fit sets `overflow` and is not written; a frame
// with an overflow is never handed out by finish().
class FrameWriter {
  public:
    explicit FrameWriter(std::int16_t id);

    FrameWriter& u8(std::uint8_t v);
    FrameWriter& i16(std::int16_t v);
    FrameWriter& i32(std::int32_t v);
    FrameWriter& f32(float v);
    // The bytes are written as given (no validation): the caller cuts them to fit.
    FrameWriter& str(std::string_view utf8);

    std::size_t size() const { return bytes_.size(); }
    std::size_t room() const { return kMaxFrame - bytes_.size(); }
    bool overflow() const { return overflow_; }
    // The finished frame with its length written (the writer is spent); empty when a field
    // overflowed.
    std::vector<std::uint8_t> finish();

  private:
    bool reserve(std::size_t n);
    std::vector<std::uint8_t> bytes_;
    bool overflow_ = false;
};

// Reads the fields of one body. Every read is bounded by the body; a failed read returns
// nullopt and leaves the reader failed.
class FrameReader {
  public:
    explicit FrameReader(std::span<const std::uint8_t> body) : body_(body) {}

    std::optional<std::uint8_t> u8();
    std::optional<std::int16_t> i16();
    std::optional<std::int32_t> i32();
    std::optional<float> f32();
    std::optional<std::string> str();

    std::size_t remaining() const { return failed_ ? 0 : body_.size() - pos_; }
    bool failed() const { return failed_; }

  private:
    bool take(std::size_t n);
    std::span<const std::uint8_t> body_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Reassembles frames from a byte stream. A length outside 2..1022 (a body needs at least
// its id) is a broken stream: `broken()` turns true and nothing more is produced.
class StreamAssembler {
  public:
    // Appends received bytes; complete bodies (id and fields, without the length) are
    // appended to `out`.
    void feed(std::span<const std::uint8_t> bytes, std::vector<std::vector<std::uint8_t>>& out);
    bool broken() const { return broken_; }

  private:
    std::vector<std::uint8_t> pending_;
    bool broken_ = false;
};

// Longest prefix of `text` of at most `max_bytes` bytes that ends on a UTF-8 character
// boundary (a cut never splits a multi-byte sequence).
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

}  // namespace server_wire
