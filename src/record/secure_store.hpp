#pragma once
// The secure store's logic over one preference store and one codec; SecurityPlayerPrefs is
// this over the process-wide store and the codec derived from the secrets. Without a codec
// (missing secrets) every read is absent and every write is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs.hpp"
#include "record/crypto.hpp"

namespace record {

class SecureStore {
  public:
    SecureStore(const SecureCodec* codec, engine::PreferenceStore& store)
        : codec_(codec), store_(store) {}

    bool available() const { return codec_ != nullptr; }

    // The checked plain text stored for key, into out; false when absent or unreadable.
    bool read(std::string_view key, std::string& out) const;
    // Stores value under key; false when refused (no codec) or the cipher failed.
    bool write(std::string_view key, std::string_view value);

    std::int32_t get_int(std::string_view key, std::int32_t default_value) const;
    bool set_int(std::string_view key, std::int32_t value);
    std::int64_t get_long(std::string_view key, std::int64_t default_value) const;
    bool set_long(std::string_view key, std::int64_t value);
    float get_float(std::string_view key, float default_value) const;
    bool set_float(std::string_view key, float value);
    // The stored text, or default_value when absent, unreadable or empty.
    std::string get_string(std::string_view key, std::string_view default_value) const;
    bool set_string(std::string_view key, std::string_view value);

    bool has_key(std::string_view key) const;
    bool delete_key(std::string_view key);

  private:
    const SecureCodec* codec_;
    engine::PreferenceStore& store_;
};

// The codec derived once per process from engine::secrets(), at the first call; nullptr when
// the secrets are missing or malformed (an error naming the secret is logged once).
const SecureCodec* active_codec();
// The secure store over engine::prefs() with the active codec.
SecureStore active_store();
// What keeps engine::secrets() from serving the secure store, the save checksum and the
// coupon table: the first secret that is missing or malformed (the optional coupon table
// only when malformed), by name (never a value); nullopt when they serve.
std::optional<std::string> secrets_problem();

// Invariant-format numbers as the store writes and reads them.
std::string format_int(std::int64_t value);
// White space around, one sign, digits; nullopt otherwise or outside int32.
std::optional<std::int32_t> parse_int32(std::string_view text);
// Shortest text that reads back as exactly value; empty for a non-finite value.
std::string format_float(float value);
// nullopt when not wholly a number, not finite, or outside float's range.
std::optional<float> parse_float(std::string_view text);

}  // namespace record
