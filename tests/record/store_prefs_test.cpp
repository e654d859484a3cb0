/*
 * Drives the preference calls end to end: a typed value becomes text, is sealed and kept in the
 * platform store under a hashed name, and is opened and parsed again on reading. A read that fails
 * at any step gives the caller's own default, so the tests pick defaults that differ from the
 * value at stake. The fixture's stored_text and put_stored_text reach beneath the calls to copy or
 * damage entries. Secrets, preferences and journal are shared by the whole process, and the key
 * material is derived once in it, so the last two tests, which spoil the secrets, run in child
 * processes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/settings.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "store_fixture.hpp"

namespace store_test {
namespace {

using SecurePrefs = StoreTest;

// True for an empty string as well, so the caller checks the length separately.
bool is_lower_hex(std::string_view s) {
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

TEST_F(SecurePrefs, IntsReadBackAndAbsentKeysGiveEachCallsDefault) {
    const std::int32_t values[] = {0,
                                   1,
                                   -1,
                                   42,
                                   -7,
                                   std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()};
    // Every value goes under the same key, so each pass also checks that a write replaces the one
    // before. The default 99 is not among the values.
    for (auto v : values) {
        record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, v);
        EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, 99), v);
    }
    // One key, two read sites with their own defaults ("dead" reads 1 in the lobby, 0 in
    // the battle's own check).
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::dead, 1), 1);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::dead, 0), 0);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::svid, 0), 0);
    // Reading with a default must not create the entry.
    EXPECT_FALSE(record::SecurityPlayerPrefs::HasKey(record::StoredKey::dead));
}

TEST_F(SecurePrefs, StoredFormHidesTheKeyAndTheValue) {
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, 0);
    // Stops the test before begin() of an empty store is dereferenced.
    ASSERT_EQ(platform().values().size(), 1u);
    const auto& [name, value] = *platform().values().begin();
    EXPECT_EQ(name, "003c6722c34cb33d5a56bce376ba835b");
    EXPECT_EQ(name.size(), 32u);
    EXPECT_TRUE(is_lower_hex(name));
    EXPECT_EQ(name.find("Gold"), std::string::npos);
    // A platform entry can hold other types than text; get_if gives null for those, and the
    // assertion keeps that null from being read.
    const auto* text = std::get_if<std::string>(&value);
    ASSERT_NE(text, nullptr) << "stored values are strings";
    // 1 + 32 plain bytes, padded to 48, are 64 Base64 characters.
    EXPECT_EQ(*text, "n+DTAA1oMYKs4vNaz59oWb1ffPlLnzj4YnPOxvelM9+ZMpp4wW7TRkUrc5YWMEnD");
}

TEST_F(SecurePrefs, StringsReadBackByteForByte) {
    // The lengths sit around the block edges once the 32-byte digest is added. 47 bytes make 79
    // and need a single padding byte to reach 80; 48 make 80 and take a whole further block, 96.
    // The string with the NUL is built with its length, since construction from the bare literal
    // would stop after "a".
    const std::string cases[] = {
        "용사의 검",                                        // Korean, 13 bytes
        "용사의 검을 든 전설의 생존자",                     // Korean, over two blocks
        "abcdefghijklmnop",                                 // 16 bytes: "==" padding
        "abcdefghijklmnopqrstuvwxyz01234",                  // 31 bytes
        "0123456789abcdef0123456789abcdef",                 // 32 bytes: "=" padding
        "0123456789abcdef0123456789abcdef0123456789abcde",  // 47 bytes
        std::string(48, 'x'),
        std::string(1000, 'q'),
        std::string("a\0b", 3),         // NUL inside
        "\xff\xfe invalid UTF-8 \xc3",  // kept as given
        " padded text ",
        "cfcd208495d565ef66e7dff9f98764da",  // looks like a digest
    };
    for (const auto& s : cases) {
        record::SecurityPlayerPrefs::SetString(record::StoredKey::ID, s);
        EXPECT_EQ(record::SecurityPlayerPrefs::GetString(record::StoredKey::ID, "???"), s) << s;
    }
}

// An empty string is stored and opens correctly, yet GetString treats it as no value and the
// numeric read finds no number in it. A caller that must tell an empty value from an absent key
// has to ask HasKey.
TEST_F(SecurePrefs, AStoredEmptyStringReadsAsTheDefault) {
    record::SecurityPlayerPrefs::SetString(record::StoredKey::ID, "");
    EXPECT_EQ(record::SecurityPlayerPrefs::GetString(record::StoredKey::ID, "???"), "???");
    EXPECT_EQ(record::SecurityPlayerPrefs::GetString(record::StoredKey::ID, ""), "");
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::ID, 4), 4);
    // The entry itself is intact.
    EXPECT_TRUE(record::SecurityPlayerPrefs::HasKey(record::StoredKey::ID));
}

TEST_F(SecurePrefs, IntTextIsParsedInTheInvariantFormatOnly) {
    struct Case {
        std::string text;
        std::int32_t expected;  // kDefault when the text is not a whole 32-bit number
    };
    // No case spells this number, so a refused text cannot be mistaken for a parsed one.
    constexpr std::int32_t kDefault = -12345;
    // Outer white space, one sign and leading zeros are accepted; group separators, decimal
    // points, hexadecimal and digits of other scripts are not. The limits are tested from both
    // sides: 2147483647 reads as itself, while 2147483648 must give the default instead of
    // wrapping round to the minimum.
    const Case cases[] = {
        {" 42 ", 42},
        {"+7", 7},
        {"-7", -7},
        {"\t13\n", 13},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", kDefault},
        {"-2147483649", kDefault},
        {"99999999999999999999", kDefault},
        {"12a", kDefault},
        {"1.5", kDefault},
        {"1,000", kDefault},
        {"1 000", kDefault},
        {"0x10", kDefault},
        {"+", kDefault},
        {"-", kDefault},
        {"--1", kDefault},
        {"+-1", kDefault},
        {"\xd9\xa1\xd9\xa2", kDefault},  // Arabic-Indic digits
        {"١", kDefault},
        {"   ", kDefault},
        {"text", kDefault},
    };
    for (const auto& c : cases) {
        // Stored as a string, because SetInt could not produce most of these texts.
        record::SecurityPlayerPrefs::SetString(record::StoredKey::Gold, c.text);
        EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, kDefault),
                  c.expected)
            << "[" << c.text << "]";
    }
}

TEST_F(SecurePrefs, ChangingAnyCharacterOfAStoredValueMakesItReadAsTheDefault) {
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Iron, 1500);
    const std::string original = stored_text(record::StoredKey::Iron);
    // Four digits and the 32-byte digest make 36 bytes, padded to 48. As 48 is a multiple of
    // three, the text has no "=" and no unused bits, so changing any character changes the cipher
    // bytes or breaks the decoding.
    ASSERT_EQ(original.size(), 64u);
    for (std::size_t i = 0; i < original.size(); ++i) {
        // The asterisk is outside the Base64 alphabet and must fail at decoding. The other three
        // decode well, so the padding, length or digest check has to catch them.
        for (char replacement : {'A', 'z', '+', '*'}) {
            // Replacing a character by itself leaves the entry intact, and the read would rightly
            // give 1500.
            if (original[i] == replacement)
                continue;
            std::string edited = original;
            edited[i] = replacement;
            put_stored_text(record::StoredKey::Iron, edited);
            ASSERT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Iron, -1), -1)
                << "position " << i << " -> " << replacement;
        }
    }
    // With the original text back the value reads again, so the defaults above came from the edits
    // and not from a store that had stopped working.
    put_stored_text(record::StoredKey::Iron, original);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Iron, -1), 1500);
}

TEST_F(SecurePrefs, AValueCopiedUnderAnotherKeysNameReadsThere) {
    // The digest covers the value only, not its key.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, 9000);
    // Iron first holds 3, so each outcome is distinct: 9000 means the copied text replaced it, 3
    // that the copy landed elsewhere, and 0 that it did not open.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Iron, 3);
    put_stored_text(record::StoredKey::Iron, stored_text(record::StoredKey::Gold));
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Iron, 0), 9000);
}

TEST_F(SecurePrefs, ForeignPlatformEntriesReadAsAbsentAndDoNotStopTheCaller) {
    const auto name = record::active_codec()->stored_name(record::StoredKey::Gold);
    // The name is the right one and only the text is foreign, so the lookup succeeds and the
    // refusal has to come from opening.
    platform().set_string(name, "cheat");
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, 8), 8);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetString(record::StoredKey::Gold, "d"), "d");
    // The secure write at the end has to replace this int with text before its 11 can read back.
    platform().set_int(name, 5);  // an int where a string belongs
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, 8), 8);
    EXPECT_FALSE(record::SecurityPlayerPrefs::HasKey(record::StoredKey::Gold));
    // A plain entry under the key's own text is not the secure entry.
    platform().set_string("Iron", "500");
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Iron, 0), 0);
    // The store still works for the same key afterwards.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, 11);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, 8), 11);
}

// Here the entry opens without trouble and the default comes from the parsing step. Each numeric
// read hands back its own caller's default.
TEST_F(SecurePrefs, StringsThatAreNotWholeNumbersReadAsTheIntDefault) {
    record::SecurityPlayerPrefs::SetString(record::StoredKey::svid, "three");
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::svid, 0), 0);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetLong(record::StoredKey::svid, 5), 5);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetFloat(record::StoredKey::svid, 2.5f), 2.5f);
}

TEST_F(SecurePrefs, LongsAndFloatsReadBackExactly) {
    const std::int64_t longs[] = {0, -1, 4294967296LL, std::numeric_limits<std::int64_t>::min(),
                                  std::numeric_limits<std::int64_t>::max()};
    for (auto v : longs) {
        record::SecurityPlayerPrefs::SetLong("long", v);
        EXPECT_EQ(record::SecurityPlayerPrefs::GetLong("long", 3), v);
    }
    // A long that does not fit an int reads as the int default.
    record::SecurityPlayerPrefs::SetLong("long", 4294967296LL);
    // 4294967296 is 2 to the power of 32, whose low 32 bits are all zero. Cutting it down to an
    // int would give 0, so the 3 shows that the range is checked.
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt("long", 3), 3);

    // 0.1 and 0.7 have no exact binary form, so the stored text needs enough digits to give back
    // the same float. 3.4028235e38 is the largest finite float and 1e-45 the smallest above zero.
    const float floats[] = {0.0f, -0.0f, 0.1f, 1.5f, -2.75f, 3.4028235e38f, 1e-45f, 0.7f};
    for (float v : floats) {
        record::SecurityPlayerPrefs::SetFloat("float", v);
        float back = record::SecurityPlayerPrefs::GetFloat("float", 9.0f);
        EXPECT_EQ(back, v) << v;
        // 0.0 and -0.0 compare equal, so the line above cannot see a lost sign.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
    }
    // Written in the invariant format, whatever the device's locale.
    record::SecurityPlayerPrefs::SetFloat("float", 1.5f);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetString("float", ""), "1.5");
}

TEST_F(SecurePrefs, NonFiniteOrOutOfRangeFloatsAreNeverStoredOrRead) {
    record::SecurityPlayerPrefs::SetFloat("float", 1.0f);
    // A refused write leaves the earlier entry alone: after both attempts the key still holds 1.0
    // and is neither cleared nor deleted.
    record::SecurityPlayerPrefs::SetFloat("float", std::numeric_limits<float>::quiet_NaN());
    record::SecurityPlayerPrefs::SetFloat("float", std::numeric_limits<float>::infinity());
    EXPECT_EQ(record::SecurityPlayerPrefs::GetFloat("float", 9.0f), 1.0f);
    // SetFloat would refuse several of these values, so they go in as text to test the reading
    // side. 3.4028236e38 differs from the largest float only in its last digit, yet already rounds
    // to infinity and must give the default.
    for (const char* text :
         {"nan", "inf", "-inf", "1e39", "-1e39", "3.4028236e38", "1,5", "0x1p3", ""}) {
        record::SecurityPlayerPrefs::SetString("float", text);
        EXPECT_EQ(record::SecurityPlayerPrefs::GetFloat("float", 9.0f), 9.0f) << text;
    }
    record::SecurityPlayerPrefs::SetString("float", " -2.5 ");
    EXPECT_EQ(record::SecurityPlayerPrefs::GetFloat("float", 9.0f), -2.5f);
    // The longer exponent form is accepted, and the lower end of the range itself still reads.
    record::SecurityPlayerPrefs::SetString("float", "-3.4028235e+38");
    EXPECT_EQ(record::SecurityPlayerPrefs::GetFloat("float", 9.0f),
              -std::numeric_limits<float>::max());
}

TEST_F(SecurePrefs, DeleteKeyDeleteAllAndSaveReachThePlatformStore) {
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, 1);
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Iron, 2);
    // Written straight to the platform under the key's own text, as a plain entry beside the
    // secure ones.
    platform().set_int(record::StoredKey::Tuto, 3);
    record::SecurityPlayerPrefs::DeleteKey(record::StoredKey::Gold);
    EXPECT_FALSE(record::SecurityPlayerPrefs::HasKey(record::StoredKey::Gold));
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, -1), -1);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Iron, -1), 2);
    // What remains is Iron's sealed entry and the plain tutorial step.
    EXPECT_EQ(platform().values().size(), 2u);

    // The count is compared with its earlier value, so saves made before this point do not matter.
    const auto saves = platform().save_count();
    record::SecurityPlayerPrefs::Save();
    EXPECT_EQ(platform().save_count(), saves + 1);

    // This empties the whole platform store, not just the entries written through the secure
    // calls, so a caller also loses its plain preferences.
    record::SecurityPlayerPrefs::DeleteAll();
    EXPECT_TRUE(platform().values().empty()) << "the plain tutorial step goes too";
}

TEST_F(SecurePrefs, TheStoreFollowsAnInstalledPlatformStore) {
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::svid, 4);
    // The secure calls must ask for the current platform store each time. If they held on to the
    // one they first used, the next read would not find the new, empty store. The fixture's
    // platform() fetches it on every call for the same reason.
    engine::set_prefs(std::make_unique<engine::MemoryPreferenceStore>());
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::svid, 0), 0);
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::svid, 2);
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::svid, 0), 2);
}

// The key material is derived once per process, so a process that starts with broken
// secrets has to be a fresh one: these run in a re-executed child.
class SecurePrefsWithoutSecrets : public StoreTest {
  protected:
    // The threadsafe style runs the test program again for the child, and SetUp with it, so the
    // child loads the good development secrets first. Each test must therefore load its broken
    // ones before its first secure call, or the key would be derived from the good ones. The style
    // has to be set before EXPECT_EXIT is reached.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        StoreTest::SetUp();
    }
};

// Failed assertions in the child do not count in the parent, so the results travel as an exit
// code, with the reasons on the error stream. The braced list is evaluated from first to last
// before the call, so a check of the journal placed at the end also sees errors logged by the
// reads before it.
[[noreturn]] void finish_child(std::initializer_list<std::pair<const char*, bool>> checks) {
    int failed = 0;
    // Goes on after a failure, so one run reports every broken check.
    for (const auto& [what, ok] : checks) {
        if (!ok) {
            std::cerr << "check failed: " << what << "\n";
            ++failed;
        }
    }
    std::exit(failed == 0 ? 0 : 1);
}

// Needs at least one logged error with the name in it, so an empty journal gives false. A single
// value in any error, even one that does not mention the name, gives false as well.
bool errors_name_without_values(std::string_view name,
                                std::initializer_list<std::string_view> values) {
    auto errors = engine::journal().texts(engine::JournalKind::log_error);
    bool named = false;
    for (const auto& e : errors) {
        if (e.find(name) != std::string::npos)
            named = true;
        for (auto v : values) {
            if (e.find(v) != std::string::npos)
                return false;
        }
    }
    return named;
}

// The loaded text lacks the cipher password. One plain entry is written first, so a store size of
// 1 afterwards shows that the refused writes added nothing and that the delete left the platform
// store alone. The defaults 3 and "?" differ from the refused 5 and "name", so a write that got
// through would show.
TEST_F(SecurePrefsWithoutSecrets, ReadsGiveDefaultsAndWritesAreRefused) {
    EXPECT_EXIT(
        {
            engine::set_log_echo(false);
            engine::secrets().load_text(
                "[secure_store]\nname_password = \"jfzyzooj525jdlx7ajpietvgsvzn13t42bz\"\n"
                "derivation_salt = \"2d59ec6b0cd4839a\"\n");
            platform().set_int(record::StoredKey::Tuto, 2);
            record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, 5);
            record::SecurityPlayerPrefs::SetString(record::StoredKey::ID, "name");
            record::SecurityPlayerPrefs::SetFloat("float", 1.0f);
            record::SecurityPlayerPrefs::DeleteKey(record::StoredKey::Gold);
            const bool guarded = record::SaveDataSc::SetInt(record::StoredKey::Iron, 7);
            finish_child({
                {"nothing written", platform().values().size() == 1},
                {"int default",
                 record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, 3) == 3},
                {"string default",
                 record::SecurityPlayerPrefs::GetString(record::StoredKey::ID, "?") == "?"},
                {"no key", !record::SecurityPlayerPrefs::HasKey(record::StoredKey::Gold)},
                {"guarded write refused", !guarded},
                {"error names the secret, no value",
                 errors_name_without_values(
                     "secure_store.cipher_password",
                     {"jfzyzooj525jdlx7ajpietvgsvzn13t42bz", "2d59ec6b0cd4839a"})},
            });
        },
        ::testing::ExitedWithCode(0), "");
}

// The store's own secrets are complete here, but the multiplier is one above the largest signed
// 32-bit number. Direct writes must go on working while the guarded write is refused as a whole:
// Gold must be absent as well as the checksum, since progress stored without a matching checksum
// would leave the two out of step.
TEST_F(SecurePrefsWithoutSecrets, GuardedWritesAreRefusedWithoutTheChecksumConstants) {
    EXPECT_EXIT(
        {
            engine::set_log_echo(false);
            engine::secrets().load_text(
                "[secure_store]\ncipher_password = \"gr3rd2dhjjitkhyprdmng83yfbe9glct\"\n"
                "name_password = \"jfzyzooj525jdlx7ajpietvgsvzn13t42bz\"\n"
                "derivation_salt = \"2d59ec6b0cd4839a\"\n"
                "[save_checksum]\nsentinel = -1052434022\nstart_addend = 980573153\n"
                "multiplier = 2147483648\nfinal_addend = -384943137\n");
            const bool guarded = record::SaveDataSc::SetInt(record::StoredKey::Gold, 10);
            record::SecurityPlayerPrefs::SetInt(record::StoredKey::svid, 3);
            finish_child({
                {"guarded write refused", !guarded},
                {"progress untouched",
                 !record::SecurityPlayerPrefs::HasKey(record::StoredKey::Gold)},
                {"no checksum stored",
                 !record::SecurityPlayerPrefs::HasKey(record::StoredKey::Checksum)},
                {"direct writes still work",
                 record::SecurityPlayerPrefs::GetInt(record::StoredKey::svid, 0) == 3},
                {"error names the constant, no value",
                 errors_name_without_values("save_checksum.multiplier",
                                            {"2147483648", "980573153", "-1052434022"})},
            });
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace store_test
