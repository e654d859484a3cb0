/*
 * Edits one working copy of the text in place, entry by entry.
 */
#include "protocol/word_filter.hpp"

namespace protocol {

namespace {

constexpr Replacement kTable[] = {
#include "protocol/word_filter_table.inc"
};

}  // namespace

std::string apply_replacements(std::string_view text, std::span<const Replacement> table) {
    std::string out(text);
    for (const auto& entry : table) {
        // An empty search text matches at every position, so the loop below would never end.
        if (entry.search.empty())
            continue;
        auto pos = out.find(entry.search);
        while (pos != std::string::npos) {
            out.replace(pos, entry.search.size(), entry.replacement);
            // Searching resumes after the inserted text, so an entry turning "a" into "aa" ends
            // instead of matching its own output.
            pos = out.find(entry.search, pos + entry.replacement.size());
        }
    }
    return out;
}

std::span<const Replacement> word_filter_table() {
    return kTable;
}

}  // namespace protocol
