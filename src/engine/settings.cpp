/*
 * Turns TOML text, environment variables and overrides into settings looked up by dotted key, and
 * keeps a second, separate store of the same kind for secrets. Parsed tables are flattened into
 * one map of scalars and one of lists; Settings::get and get_list then search the layers from
 * strongest to weakest at each call, so the layers may be filled in any order. The typed getters
 * parse the text anew and fall back to the caller's default. A program fills the shared instance
 * through load_program_settings before it reads a secret, because the path of the secrets file is
 * itself a setting.
 */
#include "engine/settings.hpp"

#include <toml++/toml.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "engine/log.hpp"

#ifndef IRONMERE_DEFAULT_CONFIG_DIR
// Used by config_dir when the environment names no folder. The build may define its own path; this
// fallback is relative, so it depends on the working directory.
#define IRONMERE_DEFAULT_CONFIG_DIR "config"
#endif

namespace engine {

std::string_view trim_space(std::string_view s) {
    // The cast matters: std::isspace is undefined for a negative char, which a byte of UTF-8 text
    // can be.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

namespace {

// Settings keeps each scalar as text, so a value from a file goes through the same parsers as one
// from the environment or an override.
std::optional<std::string> scalar_text(const toml::node& node) {
    if (auto v = node.as_string())
        return v->get();
    if (auto v = node.as_integer())
        return std::to_string(v->get());
    if (auto v = node.as_boolean())
        return v->get() ? "true" : "false";
    if (auto v = node.as_floating_point()) {
        // The classic locale keeps '.' as the decimal point, which parse_double needs, and 17
        // digits are enough to get the same double back. The text may look longer than the file's:
        // 0.1 becomes 0.10000000000000001.
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(17);
        out << v->get();
        return out.str();
    }
    return std::nullopt;
}

// The file's place of a node: "<origin>:<line>".
std::string place(std::string_view origin, const toml::node& node) {
    // Lines count from 1, so 0 means that the node has no known place and the origin stands alone.
    const auto line = node.source().begin.line;
    return line > 0 ? fmt::format("{}:{}", origin, line) : std::string(origin);
}

// Walks nested tables depth first and joins their names with dots: port = 5 under [battle] is
// stored as "battle.port". The value types are template parameters because they are private to
// Settings and a free function cannot name them; load_text lets them be deduced from its maps.
template <typename FileValue, typename FileList>
void flatten(const toml::table& table, const std::string& prefix, std::string_view origin,
             std::map<std::string, FileValue, std::less<>>& scalars,
             std::map<std::string, FileList, std::less<>>& lists) {
    for (const auto& [k, node] : table) {
        std::string key =
            prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
        if (auto sub = node.as_table()) {
            flatten(*sub, key, origin, scalars, lists);
        } else if (auto arr = node.as_array()) {
            std::vector<std::string> items;
            for (const auto& item : *arr) {
                if (auto t = scalar_text(item))
                    items.push_back(*t);
            }
            lists[key] = FileList{std::move(items), place(origin, node)};
        } else if (auto t = scalar_text(node)) {
            // Assignment replaces an entry already there, which is how a later file wins over an
            // earlier one, for its place as well as its text.
            scalars[key] = FileValue{*t, place(origin, node)};
        }
    }
}

// The whole of a file, or why it cannot be had.
bool read_whole_file(const std::filesystem::path& path, std::string& text, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = fmt::format("{}: there is no such file", path.string());
        return false;
    }
    // Opening a folder can succeed on some platforms and fail only on reading, so it is told apart
    // here to give a clear reason.
    if (std::filesystem::is_directory(path, ec)) {
        error = fmt::format("{}: a folder, not a file", path.string());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    if (in)
        out << in.rdbuf();
    // Only the input stream is tested. Copying an empty file sets the fail bit of `out`, not of
    // `in`, so an empty file counts as read and gives an empty text.
    if (!in || in.bad()) {
        error = fmt::format("{}: cannot be read", path.string());
        return false;
    }
    text = out.str();
    return true;
}

// "<origin>:<line>:<column>" of a parse error.
std::string error_place(std::string_view origin, const toml::parse_error& e) {
    return fmt::format("{}:{}:{}", origin, e.source().begin.line, e.source().begin.column);
}

}  // namespace

std::optional<std::int64_t> parse_int64(std::string_view text) {
    text = trim_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Digits gather in an unsigned value, as the magnitude of the least int64 is one more than the
    // greatest int64 can hold.
    std::uint64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. At 1844674407370955161 a further 5 still fits and
        // gives the greatest uint64, while a 6 is refused.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    constexpr std::uint64_t max_pos =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > max_pos + 1)
            return std::nullopt;
        // This magnitude has no positive int64 form to negate, so the least value is returned
        // directly.
        if (magnitude == max_pos + 1)
            return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > max_pos)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parse_double(std::string_view text) {
    text = trim_space(text);
    // std::from_chars takes a leading '-' but no '+'.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text, otherwise "1.5x" would pass as 1.5.
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    // "nan" and "inf" parse, but are no usable setting.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

bool Settings::load_text(std::string_view toml_text, std::string* error, std::string_view origin) {
    try {
        // The whole text is parsed before flatten touches a map, so a parse error leaves the
        // settings as they were.
        toml::table table = toml::parse(toml_text);
        flatten(table, "", origin, files_, lists_);
        return true;
    } catch (const toml::parse_error& e) {
        if (error)
            *error = fmt::format("{}: {}", error_place(origin, e), e.description());
        return false;
    }
}

bool Settings::load_file(const std::filesystem::path& path, std::string* error) {
    std::string text;
    std::string why;
    if (!read_whole_file(path, text, why)) {
        if (error)
            *error = std::move(why);
        return false;
    }
    return load_text(text, error, path.string());
}

void Settings::set_override(std::string_view key, std::string_view value) {
    overrides_[std::string(key)] = std::string(value);
}

bool Settings::parse_assignment(std::string_view assignment) {
    // The first '=' splits, so a value may contain more of them: "a.b=x=y" sets "a.b" to "x=y".
    // The key is trimmed, the value is kept as given.
    auto eq = assignment.find('=');
    if (eq == std::string_view::npos)
        return false;
    auto key = trim_space(assignment.substr(0, eq));
    if (key.empty())
        return false;
    set_override(key, assignment.substr(eq + 1));
    return true;
}

void Settings::use_table_defaults() {
    for (const SettingEntry& entry : setting_table())
        defaults_[std::string(entry.name)] = std::string(entry.default_value);
}

void Settings::clear() {
    files_.clear();
    lists_.clear();
    overrides_.clear();
    defaults_.clear();
}

std::string Settings::environment_name(std::string_view key) {
    std::string name = "IRONMERE_";
    for (char c : key) {
        // '.', '-' and '_' all end as '_', so the name cannot be turned back into a key:
        // "video_ad.load" gives IRONMERE_VIDEO_AD_LOAD.
        if (c == '.' || c == '-') {
            name += '_';
        } else {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return name;
}

std::optional<std::string> Settings::get(std::string_view key) const {
    if (auto it = overrides_.find(key); it != overrides_.end())
        return it->second;
    if (use_environment_) {
        // A variable that is set but empty still counts as a value and hides the files and the
        // defaults.
        if (const char* env = std::getenv(environment_name(key).c_str()))
            return std::string(env);
    }
    if (auto it = files_.find(key); it != files_.end())
        return it->second.text;
    // A list from a file has no one text; the table's default must not stand in for it.
    if (lists_.find(key) != lists_.end())
        return std::nullopt;
    if (auto it = defaults_.find(key); it != defaults_.end())
        return it->second;
    return std::nullopt;
}

std::string Settings::get_string(std::string_view key, std::string_view default_value) const {
    auto v = get(key);
    return v ? *v : std::string(default_value);
}

std::int64_t Settings::get_int(std::string_view key, std::int64_t default_value) const {
    auto v = get(key);
    if (!v)
        return default_value;
    // A value that is present but does not parse gives the caller's default, not the value of a
    // weaker layer.
    auto n = parse_int64(*v);
    return n ? *n : default_value;
}

double Settings::get_float(std::string_view key, double default_value) const {
    auto v = get(key);
    if (!v)
        return default_value;
    auto n = parse_double(*v);
    return n ? *n : default_value;
}

bool Settings::get_bool(std::string_view key, bool default_value) const {
    auto v = get(key);
    if (!v)
        return default_value;
    auto t = trim_space(*v);
    // The words are compared exactly, so "True" matches neither group and gives the default.
    if (t == "true" || t == "1" || t == "yes" || t == "on")
        return true;
    if (t == "false" || t == "0" || t == "no" || t == "off")
        return false;
    return default_value;
}

std::vector<std::string> Settings::get_list(std::string_view key) const {
    std::optional<std::string> text;
    if (auto it = overrides_.find(key); it != overrides_.end()) {
        text = it->second;
    } else if (const char* env =
                   use_environment_ ? std::getenv(environment_name(key).c_str()) : nullptr) {
        text = env;
    } else if (auto file = lists_.find(key); file != lists_.end()) {
        return file->second.items;
    } else if (auto it = defaults_.find(key); it != defaults_.end()) {
        text = it->second;
    }
    if (!text)
        return {};
    return parse_list(*text).value_or(std::vector<std::string>{});
}

Settings& settings() {
    // Built on the first call, so code that runs during static initialisation can use it too.
    static Settings instance;
    return instance;
}

std::filesystem::path config_dir() {
    // An empty variable counts as not set.
    if (const char* env = std::getenv("IRONMERE_CONFIG_DIR"); env && *env)
        return env;
    return IRONMERE_DEFAULT_CONFIG_DIR;
}

bool load_default_settings(bool force, std::string* error) {
    // The outcome of the one load: empty when it succeeded.
    static std::optional<std::string> outcome;
    // `outcome` has three states: no value before the first load, an empty text after success, and
    // otherwise the reason. A failure is remembered too, so later calls return it without reading
    // the file again unless forced.
    if (!outcome || force) {
        std::string why;
        outcome = settings().load_file(config_dir() / "ironmere.toml", &why) ? std::string{} : why;
        if (!outcome->empty() && error == nullptr)
            log_error("settings: " + *outcome);
    }
    if (error != nullptr)
        *error = *outcome;
    return outcome->empty();
}

std::vector<std::string> load_program_settings(std::span<const std::filesystem::path> files,
                                               std::span<const std::string> assignments) {
    std::string why;
    // Without the build's file nothing further is checked, and its reason is the only one
    // returned.
    if (!load_default_settings(false, &why))
        return {why};
    Settings& s = settings();
    s.use_table_defaults();
    std::vector<std::string> found;
    for (const auto& file : files) {
        // A bad file or assignment is noted and the loop goes on, so one run shows all of them.
        if (!s.load_file(file, &why))
            found.push_back(why);
    }
    for (const std::string& a : assignments) {
        if (!s.parse_assignment(a))
            found.push_back(fmt::format("--set needs key=value, got \"{}\"", terminal_safe(a)));
    }
    // Comes last, since it checks the layers the steps above have filled.
    for (std::string& p : s.problems())
        found.push_back(std::move(p));
    return found;
}

// ---- secrets ----------------------------------------------------------------------------

std::optional<std::string> Secrets::get(std::string_view key) const {
    ensure_loaded();
    return values_.get(key);
}

std::string Secrets::get_string(std::string_view key, std::string_view default_value) const {
    ensure_loaded();
    return values_.get_string(key, default_value);
}

std::int64_t Secrets::get_int(std::string_view key, std::int64_t default_value) const {
    ensure_loaded();
    return values_.get_int(key, default_value);
}

std::vector<std::string> Secrets::get_list(std::string_view key) const {
    ensure_loaded();
    return values_.get_list(key);
}

bool Secrets::load_file(const std::filesystem::path& path, std::string* error) {
    // Set before reading, so a failed load is not tried again by ensure_loaded at every get. The
    // old values are dropped at once as well: after a refusal no secret from an earlier file
    // remains.
    loaded_ = true;
    source_ = path;
    values_ = Settings{};
    // A secret comes only from the file; with the environment on, a variable named after its key
    // would win over it.
    values_.set_use_environment(false);
    const auto refuse = [&](std::string why) {
        if (error != nullptr)
            *error = std::move(why);
        else
            log_error(why);
        return false;
    };
    std::string text;
    std::string why;
    if (!read_whole_file(path, text, why))
        return refuse("the secrets file " + why);
    try {
        (void)toml::parse(text);
    } catch (const toml::parse_error& e) {
        // The place only: the parser's description may quote a secret.
        return refuse(
            fmt::format("the secrets file {}: not valid TOML", error_place(path.string(), e)));
    }
    Settings fresh;
    fresh.set_use_environment(false);
    if (!fresh.load_text(text))
        return refuse(fmt::format("the secrets file {}: not valid TOML", path.string()));
    values_ = std::move(fresh);
    return true;
}

bool Secrets::load(std::string* error) {
    std::filesystem::path path;
    // The table's default for this key is empty, so an empty text means that no file was named.
    // The settings must be loaded by now, or only an override or the environment could name one.
    if (auto s = settings().get("secrets.file"); s && !s->empty()) {
        path = *s;
    } else {
        path = config_dir() / "secrets.dev.toml";
        log_info("secrets: using the development secrets file");
    }
    return load_file(path, error);
}

bool Secrets::load_text(std::string_view toml_text) {
    Settings fresh;
    fresh.set_use_environment(false);
    // Set even when the text does not parse, so that a later get does not go to the configured
    // file.
    loaded_ = true;
    source_.clear();
    if (!fresh.load_text(toml_text))
        return false;
    values_ = std::move(fresh);
    return true;
}

void Secrets::ensure_loaded() const {
    // The getters are const but load on first use. Casting const away is valid only while the
    // object itself is not declared const, as with the one in secrets().
    if (!loaded_)
        const_cast<Secrets*>(this)->load();
}

Secrets& secrets() {
    static Secrets instance;
    return instance;
}

}  // namespace engine
