#pragma once
// Base64 with the standard alphabet and '=' padding, no line breaks. The decoder is strict:
// it accepts exactly what the encoder produces (length a multiple of 4, padding only at the
// end, unused bits of the last symbol zero) and nothing else, and it never keeps padding
// bytes as data.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace record {

// Number of characters base64_encode produces for n bytes.
constexpr std::size_t base64_encoded_size(std::size_t n) {
    return (n + 2) / 3 * 4;
}

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Decodes text into out (replacing its contents). False, with out emptied, when text is not
// strict Base64.
bool base64_decode(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace record
