#pragma once
// Guarded writes of the player's progress. A checksum of the 23 progress values is kept under
// "scnum2"; a write is carried out only while that checksum still matches the stored values
// (or none is stored yet). A mismatch resets the progress to its start values instead, and
// stores the checksum of the reset values, so play goes on from the start.
//
// The checksum's constants are secrets (engine::secrets(), table save_checksum). When one is
// missing or malformed, an error naming it (never a value) is logged once and every guarded
// write is refused.
//
// Main thread. The guarded write never flushes the store by itself; the reset does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Secrets;
}

namespace record {

class SaveDataSc {
  public:
    SaveDataSc() = delete;

    // Guarded write of one progress key. True when the value was stored; false when the
    // checksum did not match (the progress was reset and name keeps its reset value) or the
    // write was refused (missing secrets).
    static bool SetInt(std::string_view name, std::int32_t data);
    // The checksum of the progress values stored now (32-bit, wrapping); 0 when the checksum's
    // secrets are not available.
    static std::int32_t CreateCodeData();
    // Writes the start values of the progress keys ("Rating" is kept), stores their checksum
    // and saves the store.
    static void UserReset();
    // Writes the no-checksum sentinel to "scnum".
    static void ClearSaveCode();
};

// Names of the checksum's secrets.
inline constexpr std::string_view kSecretChecksumSentinel = "save_checksum.sentinel";
inline constexpr std::string_view kSecretChecksumStart = "save_checksum.start_addend";
inline constexpr std::string_view kSecretChecksumMultiplier = "save_checksum.multiplier";
inline constexpr std::string_view kSecretChecksumFinal = "save_checksum.final_addend";
inline constexpr std::string_view kSecretDecoyLow = "save_checksum.decoy_low";
inline constexpr std::string_view kSecretDecoyHigh = "save_checksum.decoy_high";
inline constexpr std::string_view kSecretSecondDecoyLow = "save_checksum.second_decoy_low";
inline constexpr std::string_view kSecretSecondDecoyHigh = "save_checksum.second_decoy_high";

struct ChecksumConstants {
    std::int32_t sentinel = 0;
    std::int32_t start_addend = 0;
    std::int32_t multiplier = 0;
    std::int32_t final_addend = 0;
    std::int32_t decoy_low = 0;  // random values from [low, high)
    std::int32_t decoy_high = 0;
    std::int32_t second_decoy_low = 0;
    std::int32_t second_decoy_high = 0;

    // Reads every constant; when one is missing or not a 32-bit integer, gives nullopt and
    // names it (never a value): into `problem` when given, otherwise as a logged error.
    static std::optional<ChecksumConstants> from_secrets(const engine::Secrets& secrets,
                                                         std::string* problem = nullptr);
};

// The constants read once per process from engine::secrets(); nullptr when unavailable.
const ChecksumConstants* active_checksum_constants();

// (start + sum of values) * multiplier + final, in wrapping 32-bit arithmetic.
std::int32_t checksum_of(const ChecksumConstants& constants, const std::int32_t* values,
                         std::size_t count);

}  // namespace record
