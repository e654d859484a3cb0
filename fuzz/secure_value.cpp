// Any text found in the preference store must read back as a value or as the default, never
// crash or read outside a buffer; any string written through the store must read back
// unchanged.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/settings.hpp"
#include "record/base64.hpp"
#include "record/secure_store.hpp"
#include "record/security_player_prefs.hpp"

namespace {

constexpr std::string_view kKey = "ID";
constexpr std::string_view kDefault = "?default?";
constexpr std::int32_t kIntDefault = -424242;

void require(bool ok) {
    if (!ok)
        std::abort();
}

// Reads the entry every way a caller can; the results must agree with each other.
void read_every_way() {
    const std::string text = record::SecurityPlayerPrefs::GetString(kKey, kDefault);
    const std::int32_t number = record::SecurityPlayerPrefs::GetInt(kKey, kIntDefault);
    (void)record::SecurityPlayerPrefs::GetLong(kKey, 0);
    (void)record::SecurityPlayerPrefs::GetFloat(kKey, 0.0f);
    const bool present = record::SecurityPlayerPrefs::HasKey(kKey);
    if (!present)
        require(text == kDefault && number == kIntDefault);
    if (number != kIntDefault)
        require(record::parse_int32(text) == number);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::set_log_echo(false);
    engine::journal().set_capacity(64);
    if (!engine::secrets().load_file(std::filesystem::path(IRONMERE_FUZZ_CONFIG_DIR) /
                                     "secrets.dev.toml") ||
        record::active_codec() == nullptr) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const record::SecureCodec& codec = *record::active_codec();
    engine::PreferenceStore& store = engine::prefs();
    const std::string name = codec.stored_name(kKey);

    // The input as a stored text, as typed into the store by hand.
    store.set_string(name, input);
    read_every_way();

    // The input as Base64, so that it reaches the decipherment and the digest check.
    store.set_string(name, record::base64_encode(std::span<const std::uint8_t>(data, size)));
    read_every_way();

    // The input as a value written through the store.
    record::SecurityPlayerPrefs::SetString(kKey, input);
    const std::string back = record::SecurityPlayerPrefs::GetString(kKey, kDefault);
    require(input.empty() ? back == kDefault : back == input);
    require(record::SecurityPlayerPrefs::HasKey(kKey));
    require(record::SecurityPlayerPrefs::GetInt(kKey, kIntDefault) ==
            record::parse_int32(input).value_or(kIntDefault));

    store.delete_all();
    return 0;
}
