// The word filter: an ordered chain of replacements whose order effects are part of the
// result, checked on a small table that shows each effect and on the build's own table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "protocol/word_filter.hpp"

using protocol::apply_replacements;
using protocol::Replacement;

namespace {

std::string filter(std::string_view text) {
    return apply_replacements(text, protocol::word_filter_table());
}

std::size_t code_points(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

bool all_hangul_syllables(std::string_view s) {
    // U+AC00..U+D7A3 in UTF-8: lead byte EA..ED, three bytes each.
    if (s.empty() || s.size() % 3 != 0)
        return false;
    for (std::size_t i = 0; i < s.size(); i += 3) {
        unsigned cp = ((s[i] & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
        if ((static_cast<unsigned char>(s[i]) & 0xF0) != 0xE0 || cp < 0xAC00 || cp > 0xD7A3)
            return false;
    }
    return true;
}

}  // namespace

TEST(WordFilter, ChainOrderDecidesTheResult) {
    const Replacement table[] = {
        {"ab", "*"},   // stands before a longer entry that contains it
        {"abc", "*"},  // so this one never matches whole
        {"xyz", "*"},  // stands before a shorter entry it contains: matches whole
        {"xy", "*"},  {"aa", "*"},
        {"ab", "*"},  // a second run of a text already masked finds nothing
        {"q", "j"},   // each entry works on the result of the one before
        {"j", "k"},   {"Sw", "Sx"},
    };
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},           {"plain text", "plain text"},
        {"abc", "*c"},      {"xyz", "*"},
        {"xy xyz", "* *"},  {"ababab", "***"},
        {"aaa", "*a"},  // left to right, without overlap
        {"aaaa", "**"},     {"quiz", "kuiz"},
        {"jam", "kam"},     {"ABC", "ABC"},  // ordinal: no case folding
        {"Sw sw", "Sx sw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply_replacements(c.in, table), c.out) << c.in;
}

TEST(WordFilter, BuildTableQuotedEntriesAndEdges) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"good game, well played", "good game, well played"},
        {"2010", "2*"},
        {"01012345678", "*12345678"},
        {"call 07012345678", "call *12345678"},
        {"p2p", "*"},
        {"P2P", "P2P"},
        {"suicide", "*"},
        {"Suicide", "Suicide"},  // the lower-case entry does not match a capital
        {"Fuck", "Fxxk"},
        {"fuck", "fuck"},
        {"FUCK", "FUCK"},
        // A longer word holding an earlier, shorter entry keeps the rest of its letters.
        {"\xEA\xB0\x9C\xEC\xA7\x80\xEB\x9E\x84", "\xEA\xB0\x9C*"},  // 개지랄 -> 개*
        // A longer entry placed before a shorter one it holds becomes one mask.
        {"\xEA\xB0\x9C\xEC\x83\x88\xEB\x81\xBC", "*"},  // 개새끼 -> *
        // Both occurrences in one line, inside a sentence, not only as whole words.
        {"\xEB\xB3\x91\xEC\x8B\xA0 \xEB\xB3\x91\xEC\x8B\xA0\xEC\x9D\xB4\xEC\x95\xBC",
         "* *\xEC\x9D\xB4\xEC\x95\xBC"},  // 병신 병신이야 -> * *이야
        // Separate letters (jamo) are not syllables: they pass.
        {"\xE3\x85\x85\xE3\x85\x82", "\xE3\x85\x85\xE3\x85\x82"},  // ㅅㅂ
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter(c.in), c.out) << c.in;
}

TEST(WordFilter, BuildTableHasTheAgreedForm) {
    auto table = protocol::word_filter_table();
    ASSERT_EQ(table.size(), 186u);
    EXPECT_EQ(table.back().search, "Fuck");
    EXPECT_EQ(table.back().replacement, "Fxxk");

    std::map<std::string, int> seen;
    std::vector<std::string> distinct;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& e = table[i];
        EXPECT_EQ(e.search.find('*'), std::string_view::npos) << "a mask could create a match";
        if (i + 1 < table.size()) {
            EXPECT_EQ(e.replacement, "*") << e.search;
        }
        if (seen[std::string(e.search)]++ == 0)
            distinct.emplace_back(e.search);
    }
    ASSERT_EQ(distinct.size(), 178u);
    int twice = 0, thrice = 0;
    for (const auto& [text, n] : seen) {
        if (n == 2)
            ++twice;
        if (n == 3)
            ++thrice;
        EXPECT_LE(n, 3) << text;
    }
    EXPECT_EQ(twice, 6);
    EXPECT_EQ(thrice, 1);

    int hangul = 0, latin = 0;
    std::map<std::size_t, int> lengths;
    for (const auto& t : distinct) {
        ++lengths[code_points(t)];
        if (all_hangul_syllables(t)) {
            ++hangul;
        } else if (std::all_of(t.begin(), t.end(), [](char c) {
                       return std::isalpha(static_cast<unsigned char>(c));
                   })) {
            ++latin;
            if (t != "Fuck") {
                EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](char c) {
                    return std::isupper(static_cast<unsigned char>(c));
                })) << t;
            }
        }
    }
    EXPECT_EQ(hangul, 162);
    EXPECT_EQ(latin, 13);
    for (const char* quoted : {"p2p", "010", "070"})
        EXPECT_EQ(seen.count(quoted), 1u) << quoted;
    const std::map<std::size_t, int> expected_lengths = {{1, 6}, {2, 75}, {3, 65}, {4, 20},
                                                         {5, 9}, {6, 1},  {7, 2}};
    EXPECT_EQ(lengths, expected_lengths);
}

// Which longer words of the build's table are masked whole depends on where the shorter
// words they contain stand: a reordering of the table changes what the server receives.
TEST(WordFilter, BuildTableOrderEffectsKeepTheirCounts) {
    std::vector<std::string> distinct;
    for (const auto& e : protocol::word_filter_table()) {
        if (std::find(distinct.begin(), distinct.end(), e.search) == distinct.end())
            distinct.emplace_back(e.search);
    }
    int shorter_first = 0, longer_first = 0;
    std::set<std::string> cut_short;  // longer words an earlier, shorter entry masks in part
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        for (std::size_t k = 0; k < distinct.size(); ++k) {
            if (i == k || distinct[k].find(distinct[i]) == std::string::npos)
                continue;
            if (i < k) {
                ++shorter_first;
                cut_short.insert(distinct[k]);
            } else {
                ++longer_first;
            }
        }
    }
    EXPECT_EQ(shorter_first, 23);
    EXPECT_EQ(cut_short.size(), 20u);
    EXPECT_EQ(longer_first, 14);
    for (const std::string& word : cut_short) {
        const std::string out = filter(word);
        EXPECT_NE(out, "*") << word;
        EXPECT_NE(out.find('*'), std::string::npos) << word;
    }
}
