#pragma once
// The game's three message tables (English, Korean, Japanese) and the plain lookup into one
// of them. Every table holds the same 503 numbered messages; a text may contain line breaks
// but never markup. Nothing here needs the engine.

#include <span>
#include <string_view>

namespace record {

inline constexpr int kMessageCount = 503;

enum class MessageLanguage { English, Korean, Japanese };

using MessageTable = std::span<const std::string_view, kMessageCount>;

MessageTable english_messages() noexcept;
MessageTable korean_messages() noexcept;
MessageTable japanese_messages() noexcept;

MessageTable message_table(MessageLanguage language) noexcept;

// Message `index` of one table. A number outside 0 to 502 (negative ones included) is not an
// error: it gives " " (one blank) from the English and Korean tables and "1" from the
// Japanese one, which is what a label shows for an unset number.
std::string_view message_text(MessageLanguage language, int index) noexcept;

}  // namespace record
