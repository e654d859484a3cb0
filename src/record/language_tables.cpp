#include "record/language_tables.hpp"

namespace record {

MessageTable message_table(MessageLanguage language) noexcept {
    switch (language) {
        case MessageLanguage::Korean:
            return korean_messages();
        case MessageLanguage::Japanese:
            return japanese_messages();
        case MessageLanguage::English:
            break;
    }
    return english_messages();
}

std::string_view message_text(MessageLanguage language, int index) noexcept {
    // One unsigned test covers both ends: a negative number wraps far past the table.
    if (static_cast<unsigned>(index) < static_cast<unsigned>(kMessageCount)) {
        return message_table(language)[static_cast<std::size_t>(index)];
    }
    return language == MessageLanguage::Japanese ? std::string_view("1") : std::string_view(" ");
}

}  // namespace record
