#pragma once
// Settings of the build and of a run, and the separate secrets source.
//
// Settings: dotted keys ("battle.port") read from TOML files (config/ironmere.toml first),
// overridden by the environment (IRONMERE_ followed by the key in upper case with '.' and
// '-' as '_', e.g. IRONMERE_BATTLE_PORT), overridden in turn by explicit overrides (the
// programs' --set key=value). A list is written in a file as a TOML array; in the
// environment and after --set as a TOML array too, or as items separated by commas
// (--set battle.hosts=10.0.0.1,10.0.0.2,...).
//
// Every setting the programs know is declared once, with its type, range and default, in
// setting_table(); a program loads its settings with load_program_settings(), which refuses
// a key that no setting has and a value that does not parse or lies outside its range.
//
// Secrets: the same form, read from one file named by the setting "secrets.file" (so also
// by IRONMERE_SECRETS_FILE); without it, the development file config/secrets.dev.toml.
// Secret values are never logged or printed.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One setting as the programs know it.
struct SettingEntry {
    enum class Type { whole_number, number, text, choice, list };
    std::string_view name;
    Type type;
    // whole_number, number: the least and the greatest value; list: the fewest and the most
    // items (each a text that is not empty); text: the shortest length (0 or 1).
    double low = 0;
    double high = 0;
    // As it would be written after --set.
    std::string_view default_value;
    // choice: the accepted words, separated by '|'.
    std::string_view choices;
    std::string_view help;
};

// Every setting, by name.
std::span<const SettingEntry> setting_table();
const SettingEntry* find_setting(std::string_view name);
// What a setting takes, in words: "a whole number from 1 to 65535".
std::string accepted_values(const SettingEntry& entry);
// Why `text` is no value of `entry`; empty when it is one.
std::string value_problem(const SettingEntry& entry, std::string_view text);
// The table as --help shows it: one setting a line with what it takes and its default.
std::string settings_help();

// A list as written after --set or in the environment: a TOML array of texts and numbers,
// or items separated by commas (white space around each is dropped). nullopt when it does
// not parse or an item is empty; an empty text is an empty list.
std::optional<std::vector<std::string>> parse_list(std::string_view text);

class Settings {
  public:
    // Adds the keys of a TOML file (later files win over earlier ones). False with a
    // reason naming the file, line and column when the file cannot be read or parsed;
    // nothing is added then.
    bool load_file(const std::filesystem::path& path, std::string* error = nullptr);
    // `origin` names the text in problems() and in errors ("<origin>:<line>:<column>").
    bool load_text(std::string_view toml_text, std::string* error = nullptr,
                   std::string_view origin = "settings");
    void set_override(std::string_view key, std::string_view value);
    // "key=value" as given on a command line; false when there is no '=' or no key.
    bool parse_assignment(std::string_view assignment);
    // The defaults of setting_table(), beneath every file.
    void use_table_defaults();
    // Whether the environment is consulted (on by default; tests may turn it off).
    void set_use_environment(bool on) { use_environment_ = on; }
    void clear();

    std::optional<std::string> get(std::string_view key) const;
    std::string get_string(std::string_view key, std::string_view default_value = {}) const;
    // A number in the invariant format; anything else (or out of range) gives the default.
    std::int64_t get_int(std::string_view key, std::int64_t default_value = 0) const;
    double get_float(std::string_view key, double default_value = 0.0) const;
    bool get_bool(std::string_view key, bool default_value = false) const;
    // A list, as texts: an override or the environment (parsed as parse_list() does), else a
    // file's TOML array of scalars, else the table's default; empty when absent or when the
    // text does not parse.
    std::vector<std::string> get_list(std::string_view key) const;
    bool has(std::string_view key) const { return get(key).has_value(); }

    // Every key and value given by a file, the environment or an override that
    // setting_table() does not accept, one line each naming the key, where it came from,
    // the value and what the setting takes. Environment variables are checked when they
    // name a setting, or when they begin like the settings of one table
    // (IRONMERE_BATTLE_...) and so are a mistyped setting.
    std::vector<std::string> problems() const;

    static std::string environment_name(std::string_view key);

  private:
    struct FileValue {
        std::string text;
        std::string origin;
    };
    struct FileList {
        std::vector<std::string> items;
        std::string origin;
    };
    std::map<std::string, FileValue, std::less<>> files_;
    std::map<std::string, FileList, std::less<>> lists_;
    std::map<std::string, std::string, std::less<>> overrides_;
    std::map<std::string, std::string, std::less<>> defaults_;
    bool use_environment_ = true;
};

// `text` without white space at either end.
std::string_view trim_space(std::string_view text);
// Parses a whole decimal integer: white space trimmed at both ends, one optional sign,
// digits only. nullopt for anything else and for values outside int64.
std::optional<std::int64_t> parse_int64(std::string_view text);
// Invariant-format floating number (no locale); nullopt when not wholly a finite number.
std::optional<double> parse_double(std::string_view text);

// The process-wide settings.
Settings& settings();

// The folder holding the build's settings files: IRONMERE_CONFIG_DIR when set, otherwise the
// source tree's config/ folder.
std::filesystem::path config_dir();

// Loads config_dir()/ironmere.toml into settings() (once; later calls give the first
// call's outcome unless forced). False, with a reason naming the file and line, when the file
// is missing or broken.
bool load_default_settings(bool force = false, std::string* error = nullptr);

// The settings a program runs on, into settings(): the build's file, then `files` in order,
// the table's defaults beneath them, and `assignments` ("key=value", the programs' --set)
// over the files and the environment. Returns every problem found, one line each: a file
// that cannot be read or parsed (naming the file and line), an assignment without '=', and
// problems(). A program must not run on while there is one.
std::vector<std::string> load_program_settings(std::span<const std::filesystem::path> files,
                                               std::span<const std::string> assignments);

// The secrets: loaded on first use from the file named as described above.
class Secrets {
  public:
    std::optional<std::string> get(std::string_view key) const;
    std::string get_string(std::string_view key, std::string_view default_value = {}) const;
    std::int64_t get_int(std::string_view key, std::int64_t default_value = 0) const;
    std::vector<std::string> get_list(std::string_view key) const;
    // Loads from the configured file; false when it is missing, unreadable or not valid
    // TOML, with a reason naming the file (and line) but never a value. Without `error` the
    // reason is logged.
    bool load(std::string* error = nullptr);
    bool load_file(const std::filesystem::path& path, std::string* error = nullptr);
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
