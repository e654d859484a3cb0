/*
 * Keeps typed values in the engine's preferences as enciphered text under names made by the codec.
 * Setters format a value and pass it to write, which seals it; getters go through read, which
 * opens the text, and then parse it. A getter answers any failure on the way with the caller's
 * default, while a setter reports it as false. The codec is built once per process, and
 * active_store joins it to the preferences.
 */
#include "record/secure_store.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "record/coupon_codes.hpp"
#include "record/save_data_sc.hpp"

namespace record {

namespace {

void log_refused() {
    engine::log_error("secure store: write refused, the store's secrets are not available");
}

}  // namespace

bool SecureStore::read(std::string_view key, std::string& out) const {
    // Cleared first, so the early returns below never leave the caller's earlier text in place.
    out.clear();
    if (codec_ == nullptr)
        return false;
    Md5Hex name;
    if (!codec_->stored_name(key, name))
        return false;
    const auto& values = store_.values();
    auto it = values.find(std::string_view(name.data(), name.size()));
    if (it == values.end())
        return false;
    // The preferences can hold other types as well; an entry that is not a string counts as
    // missing.
    const auto* stored = std::get_if<std::string>(&it->second);
    if (stored == nullptr)
        return false;
    return codec_->open_into(*stored, out);
}

bool SecureStore::write(std::string_view key, std::string_view value) {
    if (codec_ == nullptr) {
        log_refused();
        return false;
    }
    Md5Hex name;
    if (!codec_->stored_name(key, name))
        return false;
    // Sealing comes before the store is touched, so a failure leaves the earlier value in place.
    auto sealed = codec_->seal(value);
    if (!sealed) {
        engine::log_error("secure store: a value could not be enciphered; the write is refused");
        return false;
    }
    store_.set_string(std::string_view(name.data(), name.size()), *sealed);
    return true;
}

std::int32_t SecureStore::get_int(std::string_view key, std::int32_t default_value) const {
    std::string text;
    if (!read(key, text) || text.empty())
        return default_value;
    // Text that is no number or does not fit falls back as well: 2147483648 gives the default
    // here, while get_long reads it.
    return parse_int32(text).value_or(default_value);
}

bool SecureStore::set_int(std::string_view key, std::int32_t value) {
    // The value widens to 64 bits, so one formatter serves both integer sizes.
    return write(key, format_int(value));
}

std::int64_t SecureStore::get_long(std::string_view key, std::int64_t default_value) const {
    std::string text;
    if (!read(key, text) || text.empty())
        return default_value;
    return engine::parse_int64(text).value_or(default_value);
}

bool SecureStore::set_long(std::string_view key, std::int64_t value) {
    return write(key, format_int(value));
}

float SecureStore::get_float(std::string_view key, float default_value) const {
    std::string text;
    if (!read(key, text) || text.empty())
        return default_value;
    return parse_float(text).value_or(default_value);
}

bool SecureStore::set_float(std::string_view key, float value) {
    // format_float turns infinity and NaN into empty text; without this test that would replace
    // the old value and read back as missing.
    if (!std::isfinite(value))
        return false;
    return write(key, format_float(value));
}

std::string SecureStore::get_string(std::string_view key, std::string_view default_value) const {
    std::string text;
    // A stored empty string therefore reads back as the default, although has_key reports the key
    // as present.
    if (!read(key, text) || text.empty())
        return std::string(default_value);
    return text;
}

bool SecureStore::set_string(std::string_view key, std::string_view value) {
    return write(key, value);
}

bool SecureStore::has_key(std::string_view key) const {
    std::string text;
    return read(key, text);
}

bool SecureStore::delete_key(std::string_view key) {
    if (codec_ == nullptr)
        return false;
    Md5Hex name;
    if (!codec_->stored_name(key, name))
        return false;
    // True means that the name could be made, not that an entry existed.
    store_.delete_key(std::string_view(name.data(), name.size()));
    return true;
}

const SecureCodec* active_codec() {
    // The static also keeps a failure, so a process that starts without the secrets stays without
    // a codec.
    static const std::optional<SecureCodec> codec = SecureCodec::from_secrets(engine::secrets());
    return codec ? &*codec : nullptr;
}

SecureStore active_store() {
    return SecureStore(active_codec(), engine::prefs());
}

std::optional<std::string> secrets_problem() {
    std::string problem;
    // Stops at the first group that fails, so `problem` describes that one alone. The secrets are
    // read afresh here because the cached accessors keep no reason for a failure.
    if (!SecureCodec::from_secrets(engine::secrets(), &problem) ||
        !ChecksumConstants::from_secrets(engine::secrets(), &problem) ||
        !CouponCodes::from_secrets(engine::secrets(), &problem)) {
        return problem;
    }
    return std::nullopt;
}

std::string format_int(std::int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator,
    // so the string is built up to `end`.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;  // 24 characters hold every int64
    return std::string(buffer, end);
}

std::optional<std::int32_t> parse_int32(std::string_view text) {
    auto n = engine::parse_int64(text);
    // The range is tested while the number is still 64 bits wide; a bare cast would turn
    // 4294967297 into 1.
    if (!n || *n < std::numeric_limits<std::int32_t>::min() ||
        *n > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*n);
}

std::string format_float(float value) {
    if (!std::isfinite(value))
        return {};
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // whatever the locale: 0.1f becomes 0.1.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return {};
    return std::string(buffer, end);
}

std::optional<float> parse_float(std::string_view text) {
    auto d = engine::parse_double(text);
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    constexpr double kMax = std::numeric_limits<float>::max();
    // Texts up to half a unit above the largest float still round to it (the shortest text
    // of the largest float is such a one); beyond that the number is out of range.
    constexpr double kRoundsToMax = kMax + 0x1p103;
    // Taking the magnitude lets one pair of tests serve both signs.
    const double magnitude = std::fabs(*d);
    // Floats just below the maximum lie 2^104 apart, so half a step is 2^103. Exactly half a step
    // above would already round to infinity, hence >= and not >.
    if (magnitude >= kRoundsToMax)
        return std::nullopt;
    // Converting a double beyond the float range is undefined in C++, so the maximum is given
    // directly, with the sign of the input. The text 3.4028235e+38 takes this path.
    if (magnitude > kMax)
        return static_cast<float>(std::copysign(kMax, *d));
    return static_cast<float>(*d);
}

}  // namespace record
