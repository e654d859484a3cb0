#pragma once
// The chat word filter: a fixed, ordered chain of text replacements. Each entry replaces
// every occurrence of its search text, found from left to right without overlap, in the
// result of the entry before it. Matching is ordinal on the UTF-8 bytes (which, for
// well-formed text, is matching on whole characters): no case folding, no normalisation,
// no word boundaries.

#include <span>
#include <string>
#include <string_view>

namespace protocol {

struct Replacement {
    std::string_view search;
    std::string_view replacement;
};

// `text` with every entry of `table` applied in order.
std::string apply_replacements(std::string_view text, std::span<const Replacement> table);

// The table compiled into the build.
std::span<const Replacement> word_filter_table();

}  // namespace protocol
