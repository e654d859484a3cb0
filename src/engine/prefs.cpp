/*
 * Holds preferences in a map in memory and hands the whole map to the backend's persist() when
 * save() is called. Reads and writes touch the map alone, so a change is lost unless a save
 * follows. The text in save_failure_ doubles as the failed state, and prefs() gives the one store
 * that set_prefs() last installed.
 */
#include "engine/prefs.hpp"

#include "engine/log.hpp"

namespace engine {

std::int32_t PreferenceStore::get_int(std::string_view key, std::int32_t default_value) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return default_value;
    if (const auto* v = std::get_if<std::int32_t>(&it->second))
        return *v;
    return default_value;
}

std::string PreferenceStore::get_string(std::string_view key,
                                        std::string_view default_value) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return std::string(default_value);
    if (const auto* v = std::get_if<std::string>(&it->second))
        return *v;
    return std::string(default_value);
}

void PreferenceStore::set_int(std::string_view key, std::int32_t value) {
    values_.insert_or_assign(std::string(key), Value{value});
}

void PreferenceStore::set_string(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), Value{std::string(value)});
}

bool PreferenceStore::has_key(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PreferenceStore::delete_key(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end())
        values_.erase(it);
}

void PreferenceStore::delete_all() {
    values_.clear();
}

void PreferenceStore::save() {
    std::string cause;
    if (persist(values_, cause)) {
        // Asked before the text is cleared, since clearing it ends the failed state.
        if (save_failed())
            log_info("preference store: saved again after the failure");
        save_failure_.clear();
        ++save_count_;
        journal().record(JournalKind::store_saved, std::to_string(values_.size()));
        return;
    }
    // An empty text would read as success in save_failed().
    if (cause.empty())
        cause = "unknown cause";
    // Once per run of failures: a full disk fails every save, and one line says so.
    if (!save_failed()) {
        log_error("preference store: save failed (" + cause +
                  "); the previous saved state is kept and the next save tries again");
    }
    save_failure_ = std::move(cause);
}

namespace {
// Built at the first call, so the store exists however early prefs() is used.
std::unique_ptr<PreferenceStore>& slot() {
    static std::unique_ptr<PreferenceStore> store = std::make_unique<MemoryPreferenceStore>();
    return store;
}
}  // namespace

PreferenceStore& prefs() {
    return *slot();
}

// The former store is destroyed here without being saved, so references from earlier prefs() calls
// must not be used afterwards.
void set_prefs(std::unique_ptr<PreferenceStore> store) {
    slot() = store ? std::move(store) : std::make_unique<MemoryPreferenceStore>();
}

}  // namespace engine
