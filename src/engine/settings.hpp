#pragma once
// Settings of the build and of a run, and the separate secrets source.
//
// Settings: dotted keys ("battle.port") read from TOML files (config/ironmere.toml first),
// overridden by the environment (IRONMERE_ followed by the key in upper case with '.' and
// '-' as '_', e.g. IRONMERE_BATTLE_PORT), overridden in turn by explicit overrides (the
// programs' --set key=value).
//
// Secrets: the same form, read from one file named by the environment variable
// IRONMERE_SECRETS_FILE or the setting "secrets.file"; without either, the development
// file config/secrets.dev.toml. Secret values are never logged or printed.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Settings {
  public:
    // Adds the keys of a TOML file (later files win over earlier ones). False with a
    // reason when the file cannot be read or parsed; nothing is added then.
    bool load_file(const std::filesystem::path& path, std::string* error = nullptr);
    bool load_text(std::string_view toml_text, std::string* error = nullptr);
    void set_override(std::string_view key, std::string_view value);
    // "key=value" as given on a command line; false when there is no '=' or no key.
    bool parse_assignment(std::string_view assignment);
    // Whether the environment is consulted (on by default; tests may turn it off).
    void set_use_environment(bool on) { use_environment_ = on; }
    void clear();

    std::optional<std::string> get(std::string_view key) const;
    std::string get_string(std::string_view key, std::string_view default_value = {}) const;
    // A number in the invariant format; anything else (or out of range) gives the default.
    std::int64_t get_int(std::string_view key, std::int64_t default_value = 0) const;
    double get_float(std::string_view key, double default_value = 0.0) const;
    bool get_bool(std::string_view key, bool default_value = false) const;
    // A TOML array of scalars, as texts; empty when absent.
    std::vector<std::string> get_list(std::string_view key) const;
    bool has(std::string_view key) const { return get(key).has_value(); }

    static std::string environment_name(std::string_view key);

  private:
    std::map<std::string, std::string, std::less<>> files_;
    std::map<std::string, std::vector<std::string>, std::less<>> lists_;
    std::map<std::string, std::string, std::less<>> overrides_;
    bool use_environment_ = true;
};

// Parses a whole decimal integer: white space trimmed at both ends, one optional sign,
// digits only. nullopt for anything else and for values outside int64.
std::optional<std::int64_t> parse_int64(std::string_view text);
// Invariant-format floating number (no locale); nullopt when not wholly a number.
std::optional<double> parse_double(std::string_view text);

// The process-wide settings.
Settings& settings();

// The folder holding the build's settings files: IRONMERE_CONFIG_DIR when set, otherwise the
// source tree's config/ folder.
std::filesystem::path config_dir();

// Loads config_dir()/ironmere.toml into settings() (once; later calls do nothing unless
// forced). Returns false when the file is missing or broken.
bool load_default_settings(bool force = false);

// The secrets: loaded on first use from the file named as described above.
class Secrets {
  public:
    std::optional<std::string> get(std::string_view key) const;
    std::string get_string(std::string_view key, std::string_view default_value = {}) const;
    std::int64_t get_int(std::string_view key, std::int64_t default_value = 0) const;
    std::vector<std::string> get_list(std::string_view key) const;
    // Loads from the configured file; false when it is missing or broken.
    bool load();
    bool load_file(const std::filesystem::path& path);
    // For tests: replace the secrets with the given TOML text.
    bool load_text(std::string_view toml_text);
    bool loaded() const { return loaded_; }
    // The file the secrets came from (its name only is ever shown, never a value).
    const std::filesystem::path& source() const { return source_; }

  private:
    void ensure_loaded() const;
    Settings values_;
    mutable bool loaded_ = false;
    std::filesystem::path source_;
};

Secrets& secrets();

}  // namespace engine
