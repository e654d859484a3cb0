#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "record/base64.hpp"

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(StoreBase64, StandardVectorsEncodeAndDecode) {
    struct Case {
        std::string_view plain;
        std::string_view text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record::base64_encode(bytes_of(c.plain)), c.text) << c.text;
        std::vector<std::uint8_t> out{9, 9};
        ASSERT_TRUE(record::base64_decode(c.text, out)) << c.text;
        EXPECT_EQ(out, bytes_of(c.plain)) << c.text;
    }
}

TEST(StoreBase64, EveryLengthRoundTripsWithoutKeepingPaddingBytes) {
    // Lengths 0 to 70 cover all three padding cases many times over, including the lengths
    // of enciphered values (48, 64, 80 bytes).
    std::vector<std::uint8_t> data;
    std::uint32_t seed = 12345;
    for (std::size_t n = 0; n <= 70; ++n) {
        std::string text = record::base64_encode(data);
        EXPECT_EQ(text.size(), record::base64_encoded_size(n));
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(record::base64_decode(text, back)) << n;
        EXPECT_EQ(back, data) << "length " << n;
        seed = seed * 1103515245u + 12345u;
        data.push_back(static_cast<std::uint8_t>(seed >> 16));
    }
}

TEST(StoreBase64, RejectsEverythingTheEncoderDoesNotProduce) {
    const std::string_view cases[] = {
        "Zg",                          // no padding
        "Zg=",                         // length not a multiple of 4
        "Zg==Zg==",                    // padding before the end
        "Z===",                        // three padding characters
        "====",                        // padding only
        "Zh==",                        // unused bits set (would also decode to "f")
        "Zm9=",                        // unused bits set
        "Zm8 ",                        // white space
        "Zm9v\n",                      // line break
        " Zm9v",                       // leading blank
        "Zm-v",                        // URL-safe alphabet
        "Zm_v",                        // URL-safe alphabet
        "Zm9\xc3",                     // a non-ASCII byte
        std::string_view("Zm\0v", 4),  // NUL inside
        "hello",                       // a word typed into the store
    };
    for (auto text : cases) {
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_FALSE(record::base64_decode(text, out)) << "accepted [" << text << "]";
        EXPECT_TRUE(out.empty()) << text;
    }
}

}  // namespace
