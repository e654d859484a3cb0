/*
 * Tests the guarded write of progress values, which compares the stored checksum with one computed
 * from the current entries before it changes anything. When they agree, or when no checksum is
 * stored, the value is written and a new checksum follows. When they differ, the write is refused
 * and progress goes back to its start values. The tests cause a mismatch by writing through
 * `SecurityPlayerPrefs`, which leaves the checksum as it was, and then watch the next
 * `SaveDataSc::SetInt`. The key tables are checked too, because the checksum and the reset depend
 * on the same start values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "engine/log.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "store_fixture.hpp"

namespace store_test {
namespace {

// Checksums of the development constants, computed independently (Python, masking to 32
// bits): (start + sum) * multiplier + final.
constexpr std::int32_t kChecksumOfStartValues = -1035339673;
// Gold enters the sum once, so 10 gold shifts the checksum by 10 * 204279973 = 2042799730, which
// takes -1035339673 to 1007460057. Both numbers depend on the development constants and must be
// recomputed if those or the start values change.
constexpr std::int32_t kChecksumWithGold10 = 1007460057;

class SaveChecksum : public StoreTest {
  protected:
    // A missing checksum reads as the sentinel, so comparing the result with a computed checksum
    // fails when none was stored.
    static std::int32_t stored_checksum() {
        return record::SecurityPlayerPrefs::GetInt(record::StoredKey::Checksum, sentinel());
    }
    static std::int32_t sentinel() { return record::active_checksum_constants()->sentinel; }
    // The fallback -999 is no start value, so a reset that merely deleted the keys would fail:
    // every reset key must really be stored.
    static void expect_start_values() {
        for (const auto& key : record::StoredKey::kResetKeys) {
            EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(key.name, -999), key.start) << key.name;
        }
    }
    // Resets are recognised by the word "reset" in info log messages. Rewording that message, or
    // using the word in another one, changes the count.
    std::size_t resets() const {
        std::size_t n = 0;
        for (const auto& t : engine::journal().texts(engine::JournalKind::log_info)) {
            if (t.find("reset") != std::string::npos)
                ++n;
        }
        return n;
    }
};

// Compares the two key tables in both directions. Failed inserts reveal duplicates, and the final
// set comparison finds a key that is in one table only, apart from Rating.
TEST(StoredKeys, TheResetCoversEveryProgressKeyButRatingWithItsStartValue) {
    std::set<std::string_view> progress;
    for (const auto& key : record::StoredKey::kProgressKeys) {
        EXPECT_TRUE(progress.insert(key.name).second) << "twice: " << key.name;
        const bool starts_at_one =
            key.name == record::StoredKey::LV || key.name == record::StoredKey::STR ||
            key.name == record::StoredKey::INT || key.name == record::StoredKey::DEX ||
            key.name == record::StoredKey::HEA || key.name == record::StoredKey::MAN ||
            key.name == record::StoredKey::LUK;
        EXPECT_EQ(key.start, starts_at_one ? 1 : 0) << key.name;
    }
    std::set<std::string_view> reset;
    for (const auto& key : record::StoredKey::kResetKeys) {
        EXPECT_TRUE(reset.insert(key.name).second) << "twice: " << key.name;
        auto it = std::find_if(record::StoredKey::kProgressKeys.begin(),
                               record::StoredKey::kProgressKeys.end(),
                               [&](const auto& p) { return p.name == key.name; });
        ASSERT_NE(it, record::StoredKey::kProgressKeys.end()) << key.name;
        // The start values have to agree. An entry that is not stored counts as its progress
        // default, while a reset writes the value from the other table.
        EXPECT_EQ(it->start, key.start) << key.name;
    }
    progress.erase(record::StoredKey::Rating);
    EXPECT_EQ(reset, progress);
}

TEST_F(SaveChecksum, TheConstantsAreThirtyTwoBitSecretsOfTheDevelopmentFile) {
    const record::ChecksumConstants* c = record::active_checksum_constants();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sentinel, -1052434022);
    // The upper bounds are exclusive, as the checks on the decoys below show, so equal bounds
    // would leave no value to draw.
    EXPECT_LT(c->decoy_low, c->decoy_high);
    EXPECT_LT(c->second_decoy_low, c->second_decoy_high);
}

TEST_F(SaveChecksum, AFreshInstallCarriesOutTheFirstWriteAndStoresItsChecksum) {
    // Nothing is stored yet, so every entry counts with its start value. Computing the checksum
    // this way doesn't require the keys to exist.
    EXPECT_EQ(record::SaveDataSc::CreateCodeData(), kChecksumOfStartValues);
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Gold, 10));
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, 0), 10);
    EXPECT_EQ(record::SaveDataSc::CreateCodeData(), kChecksumWithGold10);
    EXPECT_EQ(stored_checksum(), kChecksumWithGold10);

    const record::ChecksumConstants* c = record::active_checksum_constants();
    // The write also leaves decoy entries whose values vary, so only their half-open range can be
    // checked.
    for (auto key : {record::StoredKey::ChecksumDecoyA, record::StoredKey::ChecksumDecoyB}) {
        ASSERT_TRUE(record::SecurityPlayerPrefs::HasKey(key)) << key;
        const auto v = record::SecurityPlayerPrefs::GetInt(key, 0);
        EXPECT_GE(v, c->decoy_low) << key;
        EXPECT_LT(v, c->decoy_high) << key;
    }
    ASSERT_TRUE(record::SecurityPlayerPrefs::HasKey(record::StoredKey::WriteDecoy));
    const auto v = record::SecurityPlayerPrefs::GetInt(record::StoredKey::WriteDecoy, 0);
    EXPECT_GE(v, c->second_decoy_low);
    EXPECT_LT(v, c->second_decoy_high);
    // The guarded write itself never flushes the store.
    EXPECT_EQ(platform().save_count(), 0u);
}

TEST_F(SaveChecksum, WritesWhileTheChecksumMatchesKeepItInStep) {
    // Iron is written twice, so its old 250 must leave the sum when it becomes 0. Rating brings in
    // a negative value and TrophyPoint a high bit.
    const std::pair<std::string_view, std::int32_t> writes[] = {
        {record::StoredKey::Gold, 10}, {record::StoredKey::Iron, 250},
        {record::StoredKey::LV, 7},    {record::StoredKey::Rating, -30},
        {record::StoredKey::Iron, 0},  {record::StoredKey::TrophyPoint, 1 << 19},
    };
    for (const auto& [key, value] : writes) {
        ASSERT_TRUE(record::SaveDataSc::SetInt(key, value)) << key;
        EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(key, -999), value) << key;
        // The checksum must match after each write. A stale one would make the next write in the
        // list fail and reset the progress.
        EXPECT_EQ(stored_checksum(), record::SaveDataSc::CreateCodeData()) << key;
    }
    EXPECT_EQ(resets(), 0u);
}

TEST_F(SaveChecksum, ATamperResetsOnceAndLaterGuardedWritesAreCarriedOut) {
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Rating, 40));
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::LV, 9));
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::WSTR, 3));
    // The stored checksum still covers Gold 0. Nothing happens at this point, because the mismatch
    // is noticed only by the next guarded write.
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold,
                                        999999);  // edited outside the guarded write
    // Taken after the unguarded write, so the one extra save belongs to the reset.
    const auto saves = platform().save_count();

    EXPECT_FALSE(record::SaveDataSc::SetInt(record::StoredKey::Iron, 500))
        << "a refused write reports it";
    expect_start_values();
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Iron, -1), 0)
        << "the requested value is lost";
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Rating, 0), 40)
        << "the reset keeps Rating";
    EXPECT_EQ(platform().save_count(), saves + 1) << "the reset saves the store";
    EXPECT_TRUE(record::SecurityPlayerPrefs::HasKey(record::StoredKey::WriteDecoy));
    // Compared with a fresh computation and not with `kChecksumOfStartValues`, because Rating
    // stays at 40 and is part of the sum.
    EXPECT_EQ(stored_checksum(), record::SaveDataSc::CreateCodeData())
        << "the reset values carry their checksum";

    // Play goes on from the start values.
    for (std::int32_t gold = 1; gold <= 3; ++gold) {
        // If the reset left the old checksum behind, each of these writes would be refused and
        // would reset the progress again.
        EXPECT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Gold, gold));
        EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, -1), gold);
    }
    EXPECT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Iron, 500));
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Iron, -1), 500);
    EXPECT_EQ(resets(), 1u);
}

TEST_F(SaveChecksum, AnUnreadableProgressEntryCountsAsATamper) {
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::LV, 12));
    std::string damaged = stored_text(record::StoredKey::LV);
    // Swaps one character for another from the Base64 alphabet and picks it so that the text
    // certainly changes, even when it already holds an A.
    damaged[5] = damaged[5] == 'A' ? 'B' : 'A';
    put_stored_text(record::StoredKey::LV, damaged);  // now reads as its default 1

    // The stored checksum was made with LV 12 but the entry now counts as 1, so the sums differ
    // and the write to EXP is refused, though EXP itself was never touched.
    EXPECT_FALSE(record::SaveDataSc::SetInt(record::StoredKey::EXP, 30));
    expect_start_values();
    EXPECT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::EXP, 30));
}

// Without a stored checksum there is nothing to compare, just as on a first start. The write goes
// through, Gold keeps its 20, and the new checksum takes that value in.
TEST_F(SaveChecksum, AMissingChecksumLetsTheWriteThroughAndStoresOneAgain) {
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Gold, 10));
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, 20);
    record::SecurityPlayerPrefs::DeleteKey(record::StoredKey::Checksum);
    EXPECT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Iron, 5));
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Gold, 0), 20);
    EXPECT_EQ(stored_checksum(), record::SaveDataSc::CreateCodeData());
}

TEST_F(SaveChecksum, UserResetStoresTheStartValuesWithTheirChecksum) {
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Gold, 10));
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Rating, 5));
    record::SaveDataSc::UserReset();
    expect_start_values();
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::Rating, 0), 5);
    EXPECT_EQ(stored_checksum(), record::SaveDataSc::CreateCodeData());
    // Guarded writes don't flush, so this single save is the one made by `UserReset`.
    EXPECT_EQ(platform().save_count(), 1u);
}

TEST_F(SaveChecksum, TheChecksumWrapsInsteadOfFailing) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t gold, iron, rating;
        std::int32_t expected;  // computed independently, masked to 32 bits
    };
    // In 32 bits two maxima add up to -2, so the start checksum moves by -2 * 204279973 to
    // -1443899619. In the second case the multiplier is odd, so the minimum shifts the result by
    // exactly 2^31, and Rating takes off another 5 * 204279973, which gives 90744110.
    const Case cases[] = {
        {kMax, kMax, 0, -1443899619},
        {kMin, 0, -5, 90744110},
        {10, 0, 0, kChecksumWithGold10},
    };
    for (const auto& c : cases) {
        // The values are set past the guard. `CreateCodeData` only reads them, so the mismatching
        // entries cause no reset here.
        record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, c.gold);
        record::SecurityPlayerPrefs::SetInt(record::StoredKey::Iron, c.iron);
        record::SecurityPlayerPrefs::SetInt(record::StoredKey::Rating, c.rating);
        EXPECT_EQ(record::SaveDataSc::CreateCodeData(), c.expected) << c.gold << " " << c.iron;
    }
    // A guarded write over such values is carried out like any other.
    record::SecurityPlayerPrefs::DeleteKey(record::StoredKey::Checksum);
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::Gold, kMax);
    // The first write finds no checksum and stores one. The second has to match that wrapped
    // value, which shows that storing and comparing treat overflow alike. Rating is still 0 from
    // the last case, so the first case's checksum applies.
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Iron, kMax));
    EXPECT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Iron, kMax));
    EXPECT_EQ(stored_checksum(), -1443899619);
}

TEST_F(SaveChecksum, ClearSaveCodeWritesTheSentinelToItsOwnKey) {
    ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::Gold, 10));
    // Despite its name, this leaves the checksum that guards the writes in place, so later guarded
    // writes are still compared with it.
    record::SaveDataSc::ClearSaveCode();
    EXPECT_EQ(record::SecurityPlayerPrefs::GetInt(record::StoredKey::ClearedChecksum, 0),
              sentinel());
    EXPECT_EQ(stored_checksum(), kChecksumWithGold10) << "scnum2 is left alone";
}

TEST(SaveChecksumSecrets, MissingOrMalformedConstantsAreNamedButNeverShown) {
    const std::string full =
        "sentinel = -1052434022\nstart_addend = 980573153\nmultiplier = 204279973\n"
        "final_addend = -384943137\ndecoy_low = 100000\ndecoy_high = 99999999\n"
        "second_decoy_low = 1000\nsecond_decoy_high = 999999\n";
    // `line` must occur in `full`, because `erase` throws on a position of npos. Passing the line
    // break along removes the whole line.
    auto without = [&](std::string_view line) {
        std::string s = full;
        s.erase(s.find(line), line.size());
        return "[save_checksum]\n" + s;
    };
    auto replaced = [&](std::string_view line, std::string_view by) {
        std::string s = full;
        s.replace(s.find(line), line.size(), by);
        return "[save_checksum]\n" + s;
    };
    struct Case {
        std::string toml;
        std::string_view named;
    };
    // The replaced values are all valid TOML but no int32: 2147483648 is one above the maximum and
    // must be rejected, not wrapped, and a string and a fraction are refused as well.
    const Case cases[] = {
        {without("sentinel = -1052434022\n"), record::kSecretChecksumSentinel},
        {without("multiplier = 204279973\n"), record::kSecretChecksumMultiplier},
        {without("second_decoy_high = 999999\n"), record::kSecretSecondDecoyHigh},
        {replaced("start_addend = 980573153", "start_addend = 2147483648"),
         record::kSecretChecksumStart},
        {replaced("final_addend = -384943137", "final_addend = \"abc\""),
         record::kSecretChecksumFinal},
        {replaced("decoy_low = 100000", "decoy_low = 1.5"), record::kSecretDecoyLow},
    };
    // One object is loaded again and again, so each load has to replace the last one. Otherwise
    // the multiplier left from the first case would hide its absence in the second.
    engine::Secrets secrets;
    for (const auto& c : cases) {
        engine::journal().clear();
        // Loading succeeds because the text is well formed. Range and type are judged only when
        // the constants are built from it.
        ASSERT_TRUE(secrets.load_text(c.toml)) << c.named;
        EXPECT_FALSE(record::ChecksumConstants::from_secrets(secrets)) << c.named;
        auto errors = engine::journal().texts(engine::JournalKind::log_error);
        // One error per bad constant, and it has to name the entry so that a faulty file can be
        // corrected.
        ASSERT_EQ(errors.size(), 1u) << c.named;
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
        // The message may name the entry but must not quote its value, not even the rejected one,
        // since logs can travel further than the secrets file.
        for (auto v : {"1052434022", "980573153", "204279973", "2147483648", "abc"}) {
            EXPECT_EQ(errors[0].find(v), std::string::npos) << errors[0];
        }
    }
    // After the failures the complete text must still give a full set, so a rejected load leaves
    // nothing behind that blocks a later one.
    ASSERT_TRUE(secrets.load_text("[save_checksum]\n" + full));
    auto c = record::ChecksumConstants::from_secrets(secrets);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->multiplier, 204279973);
}

}  // namespace
}  // namespace store_test
