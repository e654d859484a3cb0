/*
 * Checks the message tables themselves and the lookup that reads them. The table tests go from
 * form (size, UTF-8, no markup) to content: which entries may be empty, whether each translation
 * is in its own script, and the line layout the screens need. The lookup tests then pin what a
 * number inside or outside the table returns. The script checks decode UTF-8 by hand and rely on
 * the well-formedness that the first test establishes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string_view>

#include "net/packet.hpp"
#include "record/language_tables.hpp"

namespace {

using record::MessageLanguage;

// The tests that loop over this list cover only the languages named in it, so a new table has to
// be added here too.
constexpr MessageLanguage kLanguages[] = {MessageLanguage::English, MessageLanguage::Korean,
                                          MessageLanguage::Japanese};

// Used only to label failures. The switch has no default, so a compiler that checks enum switches
// can point out a language that is not handled.
const char* name_of(MessageLanguage language) {
    switch (language) {
        case MessageLanguage::Korean:
            return "Korean";
        case MessageLanguage::Japanese:
            return "Japanese";
        case MessageLanguage::English:
            break;
    }
    return "English";
}

// Whether s holds a character in [lo, hi] (s is well-formed UTF-8; the table test checks it).
bool has_code_point_in(std::string_view s, std::uint32_t lo, std::uint32_t hi) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        // The lead byte gives the number of bytes that follow: none below 0x80, one below 0xE0,
        // two below 0xF0, otherwise three.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        // The mask keeps the payload bits of the lead byte, and each following byte adds six more.
        // For 위, the bytes EC 9C 84 give 0xC, then 0x31C, then 0xC704, which lies in the Hangul
        // range.
        std::uint32_t cp = extra == 0 ? b : b & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) {
            cp =
                (cp << 6) | (static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]) & 0x3Fu);
        }
        if (cp >= lo && cp <= hi)
            return true;
        // Steps over the whole character, so that i is on a lead byte again.
        i += static_cast<std::size_t>(extra) + 1;
    }
    return false;
}

// The range holds the composed syllables; single Korean letters standing alone do not count.
bool has_hangul(std::string_view s) {
    return has_code_point_in(s, 0xAC00, 0xD7A3);
}
// The first range is hiragana and katakana, the second the common ideographs. The second is needed
// for texts such as 位, which have no kana at all.
bool has_japanese(std::string_view s) {
    return has_code_point_in(s, 0x3040, 0x30FF) || has_code_point_in(s, 0x4E00, 0x9FFF);
}
bool has_ascii_letter(std::string_view s) {
    for (char c : s) {
        // Going byte by byte is enough, because the bytes of a multi-byte UTF-8 character are all
        // 0x80 or above and cannot pass for a letter.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    }
    return false;
}

TEST(LangTables, EveryTableHoldsAllMessagesAsValidUtf8WithoutMarkup) {
    for (auto language : kLanguages) {
        const auto table = record::message_table(language);
        // Valid numbers are therefore 0 to 502. The check is fatal because a table of another
        // length makes the numbered checks pointless.
        ASSERT_EQ(table.size(), 503u) << name_of(language);
        for (std::size_t i = 0; i < table.size(); ++i) {
            const auto text = table[i];
            EXPECT_TRUE(Kestrel::is_valid_utf8(text)) << name_of(language) << " message " << i;
            // Callers add their own colour tags around messages; a tag inside one would
            // unbalance them.
            EXPECT_EQ(text.find('<'), std::string_view::npos) << name_of(language) << " " << i;
            // A view can hold a NUL, but code that reads the text as a C string would stop there.
            EXPECT_EQ(text.find('\0'), std::string_view::npos) << name_of(language) << " " << i;
        }
    }
}

TEST(LangTables, OnlyTheThreeGrammarWordsAreEmptyInEnglish) {
    const auto en = record::english_messages();
    for (int i = 0; i < record::kMessageCount; ++i) {
        const auto text = en[static_cast<std::size_t>(i)];
        // These entries hold words that only the other languages need: number 10 is 위 in Korean
        // and 位 in Japanese. An empty text anywhere else counts as a gap.
        if (i == 10 || i == 26 || i == 436) {
            EXPECT_EQ(text, "") << i;
        } else {
            EXPECT_NE(text.find_first_not_of(" \n"), std::string_view::npos) << i;
        }
    }
}

TEST(LangTables, KoreanAndJapaneseAreTranslatedEverywhere) {
    const auto en = record::english_messages();
    const auto ko = record::korean_messages();
    const auto ja = record::japanese_messages();
    for (std::size_t i = 0; i < en.size(); ++i) {
        // Never empty or blank, the grammar words of English's empty entries included.
        EXPECT_NE(ko[i].find_first_not_of(" \n"), std::string_view::npos) << "Korean " << i;
        EXPECT_NE(ja[i].find_first_not_of(" \n"), std::string_view::npos) << "Japanese " << i;
        // A text with words is in the table's own script: this catches copied English
        // and two tables wired the wrong way round.
        if (has_ascii_letter(en[i]) || en[i].empty()) {
            // English entries made up only of digits or signs are skipped, as they may rightly
            // read the same in every language.
            EXPECT_TRUE(has_hangul(ko[i])) << "Korean " << i << ": " << ko[i];
            EXPECT_TRUE(has_japanese(ja[i])) << "Japanese " << i << ": " << ja[i];
            EXPECT_FALSE(has_hangul(ja[i])) << "Japanese " << i;
        }
    }
}

TEST(LangTables, TranslationsKeepTheLayoutTheScreensRelyOn) {
    const auto en = record::english_messages();
    for (auto language : {MessageLanguage::Korean, MessageLanguage::Japanese}) {
        const auto table = record::message_table(language);
        // Skin stories: name, a blank line, then the story.
        for (std::size_t i = 51; i <= 65; ++i) {
            const auto text = table[i];
            const auto gap = text.find("\n\n");
            ASSERT_NE(gap, std::string_view::npos) << name_of(language) << " " << i;
            EXPECT_GT(gap, 0u) << name_of(language) << " " << i;
            // The search starts at the story's first character, so the story must be a single
            // paragraph; a third newline in a row would fail as well.
            EXPECT_EQ(text.find('\n', gap + 2), std::string_view::npos) << name_of(language) << i;
        }
        // Two-line captions stay two lines.
        for (std::size_t i : {124u, 125u, 126u, 162u, 255u}) {
            EXPECT_NE(table[i].find('\n'), std::string_view::npos) << name_of(language) << " " << i;
        }
    }
    for (std::size_t i = 51; i <= 65; ++i)
        EXPECT_NE(en[i].find("\n\n"), std::string_view::npos);
    // "Pushover" has eight characters and the blank line adds two, hence the ten.
    EXPECT_EQ(en[51].substr(0, 10), "Pushover\n\n");
    for (std::size_t i = 175; i <= 180; ++i)
        EXPECT_EQ(en[i].substr(0, 4), "Tip.") << i;
}

TEST(LangTables, KoreanTrophyNamesAreTheRewardPopupNames) {
    struct Name {
        std::size_t number;
        std::string_view korean;
    };
    const Name names[] = {
        {69, "고블린 요강"},    {71, "최고급 보석"},      {73, "강냉이"},
        {75, "어린이 망원경"},  {76, "오크 팬티"},        {78, "메모장"},
        {80, "포탈 지도"},      {82, "오우거 팬티"},      {84, "다이아몬드"},
        {86, "구운고기"},       {88, "포탈 설계도"},      {90, "초보의 열정"},
        {92, "중수의 열정"},    {94, "고수의 열정"},      {96, "폐인의 열정"},
        {98, "죽은자의 선물"},  {100, "댄싱오우거 드럼"}, {102, "황금고블린 상자"},
        {104, "드래곤의 보물"},
    };
    // The names are compared exactly. A table shifted by one entry would still be Korean
    // throughout and pass the script check, but it fails here.
    const auto ko = record::korean_messages();
    for (const auto& n : names)
        EXPECT_EQ(ko[n.number], n.korean) << n.number;
}

TEST(LangLookup, InRangeNumbersIndexTheChosenTable) {
    for (auto language : kLanguages) {
        const auto table = record::message_table(language);
        for (int i : {0, 1, 250, 500, 501, 502}) {
            // Compares addresses, not characters: the lookup has to return a view into the table
            // itself, not a copy. 502 is the last valid number.
            EXPECT_EQ(record::message_text(language, i).data(),
                      table[static_cast<std::size_t>(i)].data())
                << name_of(language) << " " << i;
        }
    }
    EXPECT_EQ(record::message_text(MessageLanguage::English, 0), "Game Start");
    EXPECT_EQ(record::message_text(MessageLanguage::Korean, 0), "게임 시작");
    EXPECT_EQ(record::message_text(MessageLanguage::Japanese, 0), "ゲームスタート");
    // An empty entry inside the table is returned as it is and not replaced by the fallback space.
    EXPECT_EQ(record::message_text(MessageLanguage::English, 10), "");
}

TEST(LangLookup, OutOfRangeNumbersGiveTheFallbackOfEachTable) {
    struct Case {
        MessageLanguage language;
        int index;
        std::string_view text;
    };
    // 503 and -1 sit just outside the two ends, while INT_MIN and INT_MAX show that the range test
    // holds for extreme numbers too. Japanese keeps its own fallback, so a failed lookup does not
    // turn to the English table.
    const Case cases[] = {
        {MessageLanguage::English, 503, " "},      {MessageLanguage::English, -1, " "},
        {MessageLanguage::English, INT_MIN, " "},  {MessageLanguage::English, INT_MAX, " "},
        {MessageLanguage::Korean, 503, " "},       {MessageLanguage::Korean, -1, " "},
        {MessageLanguage::Korean, INT_MIN, " "},   {MessageLanguage::Korean, 100000, " "},
        {MessageLanguage::Japanese, 503, "1"},     {MessageLanguage::Japanese, -1, "1"},
        {MessageLanguage::Japanese, INT_MIN, "1"}, {MessageLanguage::Japanese, INT_MAX, "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record::message_text(c.language, c.index), c.text)
            << name_of(c.language) << " " << c.index;
    }
}

}  // namespace
