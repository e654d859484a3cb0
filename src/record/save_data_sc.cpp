/*
 * Guards progress writes with a checksum over the stored progress values. SetInt compares the
 * stored checksum with one computed from the store, then either writes the value and renews the
 * checksum or resets the progress. The constants come from the engine's secrets, are read once and
 * are shared by all the operations here. Every change to a progress value has to be followed by a
 * new checksum, or the next guarded write takes the difference for a mismatch.
 */
#include "record/save_data_sc.hpp"

#include <array>
#include <random>

#include <fmt/format.h>

#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "record/secure_store.hpp"
#include "record/stored_keys.hpp"

namespace record {

std::optional<ChecksumConstants> ChecksumConstants::from_secrets(const engine::Secrets& secrets,
                                                                 std::string* problem) {
    ChecksumConstants c;
    // Pairs each secret's name with the field it fills; a new constant needs a row here, or it
    // silently stays 0.
    const std::pair<std::string_view, std::int32_t*> fields[] = {
        {kSecretChecksumSentinel, &c.sentinel},
        {kSecretChecksumStart, &c.start_addend},
        {kSecretChecksumMultiplier, &c.multiplier},
        {kSecretChecksumFinal, &c.final_addend},
        {kSecretDecoyLow, &c.decoy_low},
        {kSecretDecoyHigh, &c.decoy_high},
        {kSecretSecondDecoyLow, &c.second_decoy_low},
        {kSecretSecondDecoyHigh, &c.second_decoy_high},
    };
    for (const auto& [name, field] : fields) {
        auto text = secrets.get(name);
        // A missing secret and a malformed one both end up without a value; the message below
        // tells them apart by whether there was text.
        auto value = text ? parse_int32(*text) : std::nullopt;
        if (!value) {
            const std::string why =
                fmt::format("the secret {} is {}", name, text ? "not a 32-bit integer" : "missing");
            // A caller that passes `problem` reports the fault itself, so nothing is logged for
            // it.
            if (problem != nullptr)
                *problem = why;
            else
                engine::log_error("save checksum: " + why + "; progress writes are refused");
            return std::nullopt;
        }
        *field = *value;
    }
    return c;
}

const ChecksumConstants* active_checksum_constants() {
    // A failed read is remembered too: the error is logged once, and secrets supplied later are
    // not noticed until the process restarts.
    static const std::optional<ChecksumConstants> constants =
        ChecksumConstants::from_secrets(engine::secrets());
    return constants ? &*constants : nullptr;
}

std::int32_t checksum_of(const ChecksumConstants& constants, const std::int32_t* values,
                         std::size_t count) {
    // Unsigned arithmetic wraps by definition; the result is the two's complement checksum.
    std::uint32_t sum = static_cast<std::uint32_t>(constants.start_addend);
    // With start 10, values 1 and 2, multiplier 3 and final 5, the sum is 13 and the result 13 * 3
    // + 5 = 44.
    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<std::uint32_t>(values[i]);
    std::uint32_t result = sum * static_cast<std::uint32_t>(constants.multiplier) +
                           static_cast<std::uint32_t>(constants.final_addend);
    return static_cast<std::int32_t>(result);
}

namespace {

// A random int from [low, high); low when the range is empty.
std::int32_t random_in(std::int32_t low, std::int32_t high) {
    // Has to come before the distribution, which requires its lower bound not to exceed its upper
    // one.
    if (high <= low)
        return low;
    static std::mt19937 generator{std::random_device{}()};
    // The distribution includes both ends, hence high - 1: low 5 and high 8 give 5, 6 or 7.
    std::uniform_int_distribution<std::int32_t> range(low, high - 1);
    return range(generator);
}

std::int32_t checksum_of_stored(const ChecksumConstants& constants, const SecureStore& store) {
    std::array<std::int32_t, StoredKey::kProgressKeys.size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& key = StoredKey::kProgressKeys[i];
        // A key that is absent counts with its start value, so storing that same start value for
        // the first time leaves the checksum unchanged.
        values[i] = store.get_int(key.name, key.start);
    }
    return checksum_of(constants, values.data(), values.size());
}

void reset_progress(SecureStore& store, const ChecksumConstants* constants) {
    for (const auto& key : StoredKey::kResetKeys)
        store.set_int(key.name, key.start);
    // Without the checksum of the reset values every later guarded write would meet the same
    // mismatch, reset again and store nothing, for good.
    if (constants != nullptr) {
        // Computed from the store after the loop, so a progress value that the reset keeps is
        // counted as it stands.
        store.set_int(StoredKey::Checksum, checksum_of_stored(*constants, store));
    }
    engine::prefs().save();
}

}  // namespace

bool SaveDataSc::SetInt(std::string_view name, std::int32_t data) {
    const ChecksumConstants* constants = active_checksum_constants();
    SecureStore store = active_store();
    if (constants == nullptr || !store.available()) {
        engine::log_error("save checksum: progress write refused, the secrets are not available");
        return false;
    }
    // With no checksum stored the sentinel itself comes back, which lets the first write through.
    const std::int32_t stored = store.get_int(StoredKey::Checksum, constants->sentinel);
    // Taken before anything is written, because the new value would change the sum being checked.
    const std::int32_t current = checksum_of_stored(*constants, store);
    bool carried_out = false;
    if (stored == constants->sentinel || stored == current) {
        carried_out = store.set_int(name, data);
        // Read back from the store, not worked out from `data`: if the write was refused, the
        // checksum still describes the values really held.
        store.set_int(StoredKey::Checksum, checksum_of_stored(*constants, store));
        // These two values change with each accepted write; the comparison above does not use
        // them.
        store.set_int(StoredKey::ChecksumDecoyA,
                      random_in(constants->decoy_low, constants->decoy_high));
        store.set_int(StoredKey::ChecksumDecoyB,
                      random_in(constants->decoy_low, constants->decoy_high));
    } else {
        engine::log_info("save checksum: stored progress does not match its checksum; reset");
        reset_progress(store, constants);
    }
    // Written after an accepted write and after a reset alike, but not when the call was refused
    // at the top.
    store.set_int(StoredKey::WriteDecoy,
                  random_in(constants->second_decoy_low, constants->second_decoy_high));
    return carried_out;
}

std::int32_t SaveDataSc::CreateCodeData() {
    const ChecksumConstants* constants = active_checksum_constants();
    if (constants == nullptr)
        return 0;
    // The result may itself be 0, so a caller cannot take 0 as proof that the secrets are missing.
    return checksum_of_stored(*constants, active_store());
}

void SaveDataSc::UserReset() {
    SecureStore store = active_store();
    // Without the constants the start values are still written, but the stored checksum is left as
    // it was.
    reset_progress(store, active_checksum_constants());
}

void SaveDataSc::ClearSaveCode() {
    const ChecksumConstants* constants = active_checksum_constants();
    // The sentinel is one of the constants, so without them there is no value to write.
    if (constants == nullptr) {
        engine::log_error("save checksum: the sentinel is not available; nothing written");
        return;
    }
    active_store().set_int(StoredKey::ClearedChecksum, constants->sentinel);
}

}  // namespace record
