/*
 * Passes each keyed call on to a secure store obtained from active_store() for that call, so this
 * class holds no state of its own. The setters and DeleteKey drop the bool the store returns: a
 * caller is not told when a write was refused or the cipher failed. DeleteAll and Save bypass the
 * secure store and act on engine::prefs() directly.
 */
#include "record/security_player_prefs.hpp"

#include "engine/prefs.hpp"
#include "record/secure_store.hpp"

namespace record {

void SecurityPlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
    active_store().set_int(key, value);
}

std::int32_t SecurityPlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return active_store().get_int(key, defaultValue);
}

void SecurityPlayerPrefs::SetLong(std::string_view key, std::int64_t value) {
    active_store().set_long(key, value);
}

std::int64_t SecurityPlayerPrefs::GetLong(std::string_view key, std::int64_t defaultValue) {
    return active_store().get_long(key, defaultValue);
}

void SecurityPlayerPrefs::SetFloat(std::string_view key, float value) {
    active_store().set_float(key, value);
}

float SecurityPlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return active_store().get_float(key, defaultValue);
}

void SecurityPlayerPrefs::SetString(std::string_view key, std::string_view value) {
    active_store().set_string(key, value);
}

std::string SecurityPlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return active_store().get_string(key, defaultValue);
}

bool SecurityPlayerPrefs::HasKey(std::string_view key) {
    return active_store().has_key(key);
}

void SecurityPlayerPrefs::DeleteKey(std::string_view key) {
    active_store().delete_key(key);
}

// Needs no codec, so it takes effect even when the secrets are missing and keyed writes are
// refused.
void SecurityPlayerPrefs::DeleteAll() {
    engine::prefs().delete_all();
}

void SecurityPlayerPrefs::Save() {
    engine::prefs().save();
}

}  // namespace record
