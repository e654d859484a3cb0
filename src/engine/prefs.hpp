#pragma once
// The key-value preference store: ints and strings, visible at once when written, made
// durable by save(). A key holds one value of one kind; reading it as the other kind gives
// the caller's default.
//
// The store in use is a process-wide service (prefs()); tests and the front end install the
// backend they want (in-memory, or the SQLite file backend).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PreferenceStore {
  public:
    using Value = std::variant<std::int32_t, std::string>;

    virtual ~PreferenceStore() = default;

    std::int32_t get_int(std::string_view key, std::int32_t default_value = 0) const;
    std::string get_string(std::string_view key, std::string_view default_value = {}) const;
    void set_int(std::string_view key, std::int32_t value);
    void set_string(std::string_view key, std::string_view value);
    bool has_key(std::string_view key) const;
    void delete_key(std::string_view key);
    void delete_all();
    // Makes every write so far durable: all of them or none of them. A save that fails
    // keeps the previous durable state; the first failure of a run of them is logged with
    // its cause, and every later save tries again with everything written so far.
    void save();

    const std::map<std::string, Value, std::less<>>& values() const { return values_; }
    std::size_t save_count() const { return save_count_; }
    // Whether the last save failed, and why (empty while the last save succeeded).
    bool save_failed() const { return !save_failure_.empty(); }
    const std::string& save_failure() const { return save_failure_; }

  protected:
    // Replaces the durable state with `values` as one unit. Returns false with the cause
    // when it failed (the old durable state stays).
    virtual bool persist(const std::map<std::string, Value, std::less<>>& values,
                         std::string& cause) = 0;
    // Loads the durable state, replacing what is in memory.
    void replace_values(std::map<std::string, Value, std::less<>> values) {
        values_ = std::move(values);
    }

  private:
    std::map<std::string, Value, std::less<>> values_;
    std::size_t save_count_ = 0;
    std::string save_failure_;
};

// Keeps everything in memory; save() only counts and journals.
class MemoryPreferenceStore final : public PreferenceStore {
  protected:
    bool persist(const std::map<std::string, Value, std::less<>>&, std::string&) override {
        return true;
    }
};

// The process-wide store. Until one is installed, an in-memory store serves.
PreferenceStore& prefs();
// Installs `store` as the process-wide store (nullptr restores a fresh in-memory one).
void set_prefs(std::unique_ptr<PreferenceStore> store);

}  // namespace engine
