/*
 * Converts bytes to Base64 text and back in groups of three bytes and four symbols, packing each
 * group into one 24-bit number. Encoding indexes the alphabet, and decoding uses a reverse table
 * built from that same alphabet at compile time, so the two cannot disagree. A failed decode
 * empties its output even when earlier groups were already written.
 */
#include "record/base64.hpp"

#include <array>

namespace record {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_reverse() {
    std::array<std::uint8_t, 256> table{};
    for (auto& v : table)
        v = kInvalid;
    // Characters outside the alphabet keep kInvalid, and '=' is one of them.
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<std::uint8_t, 256> kReverse = make_reverse();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.resize(base64_encoded_size(bytes.size()));
    std::size_t o = 0;
    std::size_t i = 0;
    // The bytes of "Man" form 0x4D616E, which splits into 19, 22, 5 and 46 and gives "TWFu".
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                          std::uint32_t{bytes[i + 2]};
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: the single byte 0x4D splits into 19 and 16 and gives
        // "TQ==".
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (rest == 2)
            v |= std::uint32_t{bytes[i + 1]} << 8;
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return out;
}

bool base64_decode(std::string_view text, std::vector<std::uint8_t>& out) {
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    std::size_t padding = 0;
    // At most two '=' count as padding. A third, or one in an earlier group, is looked up as a
    // symbol and fails.
    if (!text.empty() && text.back() == '=') {
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    }
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t symbols = last ? 4 - padding : 4;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint8_t d = 0;
            if (k < symbols) {
                d = kReverse[static_cast<unsigned char>(text[i + k])];
                if (d == kInvalid) {
                    out.clear();
                    return false;
                }
            }
            // Padded places shift in zeros, so the bytes sit at the same bits of v in a short
            // group as in a full one.
            v = (v << 6) | d;
        }
        // Bits of the last symbol that no byte uses must be zero, or two texts would decode
        // to the same bytes.
        if (symbols == 3 && (v & 0xFF) != 0) {
            out.clear();
            return false;
        }
        // "TR==" fails here: its second symbol is 17, which leaves 0x1000 in the low 16 bits.
        if (symbols == 2 && (v & 0xFFFF) != 0) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (symbols >= 3)
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (symbols == 4)
            out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

}  // namespace record
