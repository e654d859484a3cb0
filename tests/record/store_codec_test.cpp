/*
 * Checks the secure store's codec against fixed texts computed with another tool, so a change in
 * derivation, name hashing or sealing shows even while sealing and opening still agree with each
 * other. The fixture tests use record::active_codec() after SetUp has loaded the development
 * secrets; the derivation tests build codecs from explicit passwords and salts or from TOML text.
 * The other half of the contract is refusal: damaged entries, entries sealed under another
 * password, and inputs or secrets outside their forms must give nothing rather than a wrong value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "record/crypto.hpp"
#include "record/secure_store.hpp"
#include "record/security_player_prefs.hpp"
#include "store_fixture.hpp"

namespace store_test {
namespace {

// Development derivation inputs; the expected texts below were computed from them with the
// openssl command line (kdf PBKDF2, dgst -md5, enc -aes-256-cbc -base64 -A).
constexpr std::string_view kCipherPassword = "gr3rd2dhjjitkhyprdmng83yfbe9glct";
constexpr std::string_view kNamePassword = "jfzyzooj525jdlx7ajpietvgsvzn13t42bz";
// The same eight bytes as the hexadecimal salt text in the secrets tests below, two digits to a
// byte.
constexpr std::array<std::uint8_t, 8> kSalt{0x2d, 0x59, 0xec, 0x6b, 0x0c, 0xd4, 0x83, 0x9a};

using StoreCodec = StoreTest;

TEST(StoreMd5, LowerCaseHexOfTheBytes) {
    EXPECT_EQ(record::md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(record::md5_hex("0"), "cfcd208495d565ef66e7dff9f98764da");
    // Five characters but 13 bytes in UTF-8 (four times three, plus the space), so hashing
    // characters instead of bytes would fail here.
    EXPECT_EQ(record::md5_hex("용사의 검"), "b0f0901d9e14fd10240f131dcf0df74f");
}

// Entries are looked up by these names, so a changed result would leave every entry already saved
// under the old name out of reach.
TEST_F(StoreCodec, DerivedNameSaltAndStoredNamesMatchAnIndependentTool) {
    const record::SecureCodec* codec = record::active_codec();
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->salt_for_key(), kDevSaltForKey);
    struct Case {
        std::string_view key;
        std::string_view name;
    };
    const Case cases[] = {
        {"svid", "dda515428141c349ae247498882a4193"},
        {"Gold", "003c6722c34cb33d5a56bce376ba835b"},
        {"ID", "106cfabd8d802b55c38850f193ed5569"},
        {"LV", "643738aaeb0b8985f2faa51f411187ed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codec->stored_name(c.key), c.name) << c.key;
}

TEST_F(StoreCodec, SealedValuesMatchAnIndependentToolAndOpenBack) {
    // The IV is fixed, so one value always seals to one text. Lengths: 0 to 15 bytes give 48
    // cipher bytes (no Base64 padding), 16 to 31 give 64 ("=="), 32 to 47 give 80 ("=").
    struct Case {
        std::string_view value;
        std::string_view stored;
    };
    // The plain text is the value together with its 32-character digest. A 16-byte value therefore
    // makes 48 bytes, already whole blocks, and still takes a full block of padding: 64 bytes, or
    // 88 Base64 characters.
    const Case cases[] = {
        {"0", "n+DTAA1oMYKs4vNaz59oWb1ffPlLnzj4YnPOxvelM9+ZMpp4wW7TRkUrc5YWMEnD"},
        {"-7", "D5xaaywfCMX/UnoKdIaImC6ty/rJmrgjt8MzDgwHgvoE/X2mSQFBd0mmlWHa5c2B"},
        {"2147483647", "nM+q2WTrGryDYzJqgXJ2FGPeZE+VWOIobVhJAl5MA+tKyeH9Ggf4BfouDzVIDPjc"},
        {"용사의 검", "qnZm0W34muVEo7pz9/Jj3qTbFuHvFpUdXtnuUet7qInYqJrwcasxjDvD+UojUJ+K"},
        {"", "6kAxJnyjAm1RtfHW4XWA+tWWrcb0r2a2uEQUkcIxx6yU4dl58ghhvGHp1TfWmauQ"},
        {"abcdefghijklmnop",
         "XwleO7hIvkV3rJKTLcQcZjPnSIcRbkINrkpl/ndynD8+lAx60eRtedmzVDHmsxTE/"
         "+Izvw2upa6S87gqIy8Y2w=="},
        {"0123456789abcdef0123456789abcdef",
         "dIOGgNONtZLWYzPVyuJ91tj15nKykDHfcIUhwirFs3o19xtKBX4TcVh3vDHdAZZg7vxcoxFQu6cNZ/"
         "r4H7OrciLL2CNfwkB0yQptaEjMdvU="},
    };
    const record::SecureCodec* codec = record::active_codec();
    ASSERT_NE(codec, nullptr);
    for (const auto& c : cases) {
        // The fallback holds characters outside the Base64 alphabet, so a failed seal can never
        // equal an expected text.
        EXPECT_EQ(codec->seal(c.value).value_or("<failed>"), c.stored) << c.value;
        // For the empty value this tells an entry that opened as "" from one that did not open at
        // all.
        EXPECT_EQ(codec->open(c.stored).value_or("<absent>"), c.value) << c.value;
    }
}

TEST_F(StoreCodec, EntriesThatFailAnyCheckOpenAsAbsent) {
    // Enciphered under the development key and IV with the openssl command line.
    struct Case {
        std::string_view what;
        std::string_view stored;
    };
    // The cases go from the outside in: text form, block size, padding, plain length, digest, and
    // last another key. Twenty Base64 characters decode to 15 bytes and 24 with one "=" to 17, one
    // either side of a 16-byte block; a plain of 31 characters is one short of a digest.
    const Case cases[] = {
        {"not Base64", "hello world"},
        {"15 bytes, not whole blocks", "AAAAAAAAAAAAAAAAAAAA"},
        {"17 bytes, not whole blocks", "AAAAAAAAAAAAAAAAAAAAAAA="},
        {"no bytes", "===="},
        {"invalid padding (enciphered without padding)",
         "6n1CUFv8L42GPtJSpDkETU6e2t+l0O1yr4YOe+B40vg="},
        {"plain shorter than a digest ('short')", "PeqdnOwwvQ+Ui6bZ52Z2KA=="},
        {"plain of 31 characters", "dIOGgNONtZLWYzPVyuJ91ugZEXcbMXQXrMS188Tp+vE="},
        {"'5' with the digest of '6'",
         "y3CtwNzd+kZVCw/DymgO/FSGjPZQ7PsEbBs+oOoAIbu8yaKcER517Tkt8zl/4aOG"},
        {"'0' with an upper-case digest",
         "WKLwjzRHRAxfz7Qd2mAmQDqcTUgin1IRHFAppgk6z3ITvPQcKLux7YKOfFui312h"},
        {"'0' under another cipher password",
         "RCItckJJEZ93b5ThM3DEm6jIITxzGO7HOJOuYklTcoVFYWaBRfE+hocFolLMDsf8"},
    };
    const record::SecureCodec* codec = record::active_codec();
    ASSERT_NE(codec, nullptr);
    for (const auto& c : cases) {
        EXPECT_FALSE(codec->open(c.stored).has_value()) << c.what;
        // The same text under the real stored name takes the public read path. None of these
        // entries contains -3, so that result can only be the default, and a broken entry looks
        // just like a missing one.
        put_stored_text("Gold", c.stored);
        EXPECT_EQ(record::SecurityPlayerPrefs::GetInt("Gold", -3), -3) << c.what;
        EXPECT_FALSE(record::SecurityPlayerPrefs::HasKey("Gold")) << c.what;
    }
}

TEST_F(StoreCodec, ABuildWithAnotherPasswordReadsNothingWrittenByThisOne) {
    // Only the last character of the cipher password differs; the name password and salt are this
    // build's, so the cipher password alone accounts for what fails to read.
    auto other_cipher =
        record::SecureCodec::derive("gr2oq3gzbhbhvyknrqmpk47dnep1plpl", kNamePassword, kSalt);
    ASSERT_TRUE(other_cipher);
    record::SecureStore other(&*other_cipher, platform());
    ASSERT_TRUE(other.set_int("Gold", 0));
    // Same name password: the entry sits under the same stored name, yet does not read.
    EXPECT_EQ(platform().values().size(), 1u);
    // The same text as the last case of the refusal test above, which is why the value written
    // here is 0.
    EXPECT_EQ(stored_text("Gold"),
              "RCItckJJEZ93b5ThM3DEm6jIITxzGO7HOJOuYklTcoVFYWaBRfE+hocFolLMDsf8");
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt("Gold", 77), 77);
    EXPECT_EQ(other.get_int("Gold", 77), 0);

    // And the other way round: what this build writes, the other build cannot read.
    record::SecurityPlayerPrefs::SetInt("Gold", 5);
    // The write above replaced the other build's entry under the shared name, so its earlier 0 is
    // gone too.
    EXPECT_EQ(other.get_int("Gold", 77), 77);

    // Now only the name password differs. The lookup goes to another stored name and finds
    // nothing, while the entry written above stays where it is.
    auto other_names = record::SecureCodec::derive(kCipherPassword, "another-name-password", kSalt);
    ASSERT_TRUE(other_names);
    EXPECT_NE(other_names->stored_name("Gold"), record::active_codec()->stored_name("Gold"));
    EXPECT_EQ(record::SecureStore(&*other_names, platform()).get_int("Gold", 77), 77);
}

TEST(StoreDerivation, DevelopmentSecretsHaveTheFormsRealOnesHave) {
    engine::Secrets secrets;
    ASSERT_TRUE(secrets.load_file(dev_secrets_file()));
    auto lower_alnum = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(),
                           [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
    };
    const std::string cipher = secrets.get_string(record::kSecretCipherPassword);
    const std::string name = secrets.get_string(record::kSecretNamePassword);
    const std::string salt = secrets.get_string(record::kSecretDerivationSalt);
    // An empty string passes both character checks, so the size checks are what reject an empty
    // secret.
    EXPECT_EQ(cipher.size(), 32u);
    EXPECT_TRUE(lower_alnum(cipher));
    EXPECT_EQ(name.size(), 35u);
    EXPECT_TRUE(lower_alnum(name));
    EXPECT_EQ(salt.size(), 16u);
    EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(StoreDerivation, RefusesInputsOutsideTheirForms) {
    // One byte either side of the required eight.
    const std::array<std::uint8_t, 7> short_salt{};
    const std::array<std::uint8_t, 9> long_salt{};
    EXPECT_FALSE(record::SecureCodec::derive("", kNamePassword, kSalt));
    EXPECT_FALSE(record::SecureCodec::derive(kCipherPassword, "", kSalt));
    EXPECT_FALSE(record::SecureCodec::derive(kCipherPassword, kNamePassword, short_salt));
    EXPECT_FALSE(record::SecureCodec::derive(kCipherPassword, kNamePassword, long_salt));
    // The control: with all three inputs in form the derivation succeeds, so each refusal above
    // comes from its one changed input.
    auto codec = record::SecureCodec::derive(kCipherPassword, kNamePassword, kSalt);
    ASSERT_TRUE(codec);
    EXPECT_EQ(codec->salt_for_key(), kDevSaltForKey);
}

TEST(StoreDerivation, MissingOrMalformedSecretsAreNamedButNeverShown) {
    const std::string cipher = "cipher_password = \"gr3rd2dhjjitkhyprdmng83yfbe9glct\"\n";
    const std::string name = "name_password = \"jfzyzooj525jdlx7ajpietvgsvzn13t42bz\"\n";
    const std::string salt = "derivation_salt = \"2d59ec6b0cd4839a\"\n";
    struct Case {
        std::string toml;
        std::string_view named;
    };
    // Each case spoils a single secret, so exactly one error is due. Three leave a secret out, one
    // empties the cipher password, and three break the salt: 15 digits, 18 digits, and 16
    // characters ending in a non-hexadecimal one.
    const Case cases[] = {
        {"[secure_store]\n" + name + salt, record::kSecretCipherPassword},
        {"[secure_store]\n" + cipher + salt, record::kSecretNamePassword},
        {"[secure_store]\n" + cipher + name, record::kSecretDerivationSalt},
        {"[secure_store]\ncipher_password = \"\"\n" + name + salt, record::kSecretCipherPassword},
        {"[secure_store]\n" + cipher + name + "derivation_salt = \"2d59ec6b0cd4839\"\n",
         record::kSecretDerivationSalt},
        {"[secure_store]\n" + cipher + name + "derivation_salt = \"2d59ec6b0cd4839a00\"\n",
         record::kSecretDerivationSalt},
        {"[secure_store]\n" + cipher + name + "derivation_salt = \"2d59ec6b0cd4839g\"\n",
         record::kSecretDerivationSalt},
    };
    // The last entry is the part that the good salt and all three broken ones have in common, so
    // one search finds any of them in a message.
    const std::string_view values[] = {"gr3rd2dhjjitkhyprdmng83yfbe9glct",
                                       "jfzyzooj525jdlx7ajpietvgsvzn13t42bz", "2d59ec6b0cd4839"};
    engine::Secrets secrets;
    for (const auto& c : cases) {
        // Errors left from the case before would break the count of one below.
        engine::journal().clear();
        // One Secrets object serves all cases, so loading has to replace what was there: a name
        // password kept from the first case would hide that the second lacks it.
        ASSERT_TRUE(secrets.load_text(c.toml));
        EXPECT_FALSE(record::SecureCodec::from_secrets(secrets)) << c.named;
        auto errors = engine::journal().texts(engine::JournalKind::log_error);
        ASSERT_EQ(errors.size(), 1u) << c.named;
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
        for (auto v : values)
            EXPECT_EQ(errors[0].find(v), std::string::npos) << errors[0];
    }
    ASSERT_TRUE(secrets.load_text("[secure_store]\n" + cipher + name + salt));
    auto codec = record::SecureCodec::from_secrets(secrets);
    ASSERT_TRUE(codec);
    EXPECT_EQ(codec->salt_for_key(), kDevSaltForKey);
}

}  // namespace
}  // namespace store_test
