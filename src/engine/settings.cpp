#include "engine/settings.hpp"

#include <toml++/toml.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/log.hpp"

#ifndef IRONMERE_DEFAULT_CONFIG_DIR
#define IRONMERE_DEFAULT_CONFIG_DIR "config"
#endif

namespace engine {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::optional<std::string> scalar_text(const toml::node& node) {
    if (auto v = node.as_string())
        return v->get();
    if (auto v = node.as_integer())
        return std::to_string(v->get());
    if (auto v = node.as_boolean())
        return v->get() ? "true" : "false";
    if (auto v = node.as_floating_point()) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(17);
        out << v->get();
        return out.str();
    }
    return std::nullopt;
}

void flatten(const toml::table& table, const std::string& prefix,
             std::map<std::string, std::string, std::less<>>& scalars,
             std::map<std::string, std::vector<std::string>, std::less<>>& lists) {
    for (const auto& [k, node] : table) {
        std::string key =
            prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
        if (auto sub = node.as_table()) {
            flatten(*sub, key, scalars, lists);
        } else if (auto arr = node.as_array()) {
            std::vector<std::string> items;
            for (const auto& item : *arr) {
                if (auto t = scalar_text(item))
                    items.push_back(*t);
            }
            lists[key] = std::move(items);
        } else if (auto t = scalar_text(node)) {
            scalars[key] = *t;
        }
    }
}

}  // namespace

std::optional<std::int64_t> parse_int64(std::string_view text) {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    constexpr std::uint64_t max_pos =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > max_pos + 1)
            return std::nullopt;
        if (magnitude == max_pos + 1)
            return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > max_pos)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parse_double(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    // "nan" and "inf" parse, but are no usable setting.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

bool Settings::load_text(std::string_view toml_text, std::string* error) {
    try {
        toml::table table = toml::parse(toml_text);
        flatten(table, "", files_, lists_);
        return true;
    } catch (const toml::parse_error& e) {
        if (error)
            *error = std::string(e.description());
        return false;
    }
}

bool Settings::load_file(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open " + path.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return load_text(text.str(), error);
}

void Settings::set_override(std::string_view key, std::string_view value) {
    overrides_[std::string(key)] = std::string(value);
}

bool Settings::parse_assignment(std::string_view assignment) {
    auto eq = assignment.find('=');
    if (eq == std::string_view::npos)
        return false;
    auto key = trim(assignment.substr(0, eq));
    if (key.empty())
        return false;
    set_override(key, assignment.substr(eq + 1));
    return true;
}

void Settings::clear() {
    files_.clear();
    lists_.clear();
    overrides_.clear();
}

std::string Settings::environment_name(std::string_view key) {
    std::string name = "IRONMERE_";
    for (char c : key) {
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
        if (const char* env = std::getenv(environment_name(key).c_str()))
            return std::string(env);
    }
    if (auto it = files_.find(key); it != files_.end())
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
    auto t = trim(*v);
    if (t == "true" || t == "1" || t == "yes" || t == "on")
        return true;
    if (t == "false" || t == "0" || t == "no" || t == "off")
        return false;
    return default_value;
}

std::vector<std::string> Settings::get_list(std::string_view key) const {
    if (auto it = lists_.find(key); it != lists_.end())
        return it->second;
    return {};
}

Settings& settings() {
    static Settings instance;
    return instance;
}

std::filesystem::path config_dir() {
    if (const char* env = std::getenv("IRONMERE_CONFIG_DIR"); env && *env)
        return env;
    return IRONMERE_DEFAULT_CONFIG_DIR;
}

bool load_default_settings(bool force) {
    static bool loaded = false;
    if (loaded && !force)
        return true;
    std::string error;
    bool ok = settings().load_file(config_dir() / "ironmere.toml", &error);
    if (!ok)
        log_error("settings: " + error);
    loaded = true;
    return ok;
}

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

bool Secrets::load_file(const std::filesystem::path& path) {
    Settings fresh;
    fresh.set_use_environment(false);
    std::string error;
    loaded_ = true;
    source_ = path;
    if (!fresh.load_file(path, &error)) {
        // Only the file's name is reported: a parse error may quote a secret.
        log_error("secrets: cannot read " + path.filename().string());
        values_ = Settings{};
        values_.set_use_environment(false);
        return false;
    }
    values_ = std::move(fresh);
    return true;
}

bool Secrets::load() {
    std::filesystem::path path;
    if (const char* env = std::getenv("IRONMERE_SECRETS_FILE"); env && *env) {
        path = env;
    } else if (auto s = settings().get("secrets.file"); s && !s->empty()) {
        path = *s;
    } else {
        path = config_dir() / "secrets.dev.toml";
        log_info("secrets: using the development secrets file");
    }
    return load_file(path);
}

bool Secrets::load_text(std::string_view toml_text) {
    Settings fresh;
    fresh.set_use_environment(false);
    loaded_ = true;
    source_.clear();
    if (!fresh.load_text(toml_text))
        return false;
    values_ = std::move(fresh);
    return true;
}

void Secrets::ensure_loaded() const {
    if (!loaded_)
        const_cast<Secrets*>(this)->load();
}

Secrets& secrets() {
    static Secrets instance;
    return instance;
}

}  // namespace engine
