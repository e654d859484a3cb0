// The settings every program knows, and the checks of what a file, the environment or an
// override gives them.

#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/log.hpp"
#include "engine/settings.hpp"

namespace engine {

namespace {

using Type = SettingEntry::Type;

// Fields stand in the order name, type, low, high, default, choices, help. One entry here is
// enough for the help, the defaults, the lookup and the checks. The order of entries matters only
// to settings_help(). problems() does not look at the defaults, so a new default has to be checked
// against its own range by hand. A fixed-length list has equal bounds, such as 6 and 6 for
// battle.hosts, and its default must have that many items.
constexpr SettingEntry kTable[] = {
    {"battle.hosts", Type::list, 6, 6,
     "127.0.0.1,127.0.0.1,127.0.0.1,127.0.0.1,127.0.0.1,127.0.0.1", "",
     "the battle servers' hosts, by stored server index 0 to 5"},
    {"battle.port", Type::whole_number, 1, 65535, "59595", "", "the battle servers' TCP port"},
    {"battle.reply_timeout", Type::number, 0.5, 3600, "10", "",
     "seconds a battle session waits for the server's version verdict, and then for its "
     "room-join reply, before it treats the connection as broken"},
    {"net.max_queued_frames", Type::whole_number, 16, 1000000, "4096", "",
     "received messages a connection holds for the game at most; a server that gets further "
     "ahead is treated as a broken connection"},
    {"rank.host", Type::text, 1, 0, "127.0.0.1", "", "the rank server's host"},
    {"rank.port", Type::whole_number, 1, 65535, "49496", "", "the rank server's TCP port"},
    {"links.store_ios", Type::text, 1, 0, "https://example.com/ironmere/store/ios", "",
     "the store page opened on a version mismatch, on iOS and macOS"},
    {"links.store_android", Type::text, 1, 0, "https://example.com/ironmere/store/android", "",
     "the store page opened on a version mismatch, on every other platform"},
    {"links.social_first", Type::text, 1, 0, "https://example.com/ironmere/social/first", "",
     "the first social page, opened from the lobby"},
    {"links.social_second", Type::text, 1, 0, "https://example.com/ironmere/social/second", "",
     "the second social page, opened from the lobby"},
    {"world.monster_templates", Type::list, 15, 15,
     "Monster01,Monster02,Monster03,Monster04,Monster05,Monster06,Monster07,Monster08,"
     "Monster09,Monster10,Monster11,Monster12,Monster13,Monster14,Monster15",
     "", "the resource names of the monster templates, by level 1 to 15"},
    {"world.max_units", Type::whole_number, 1, 1000000, "16384", "",
     "units a battle's registry holds at most; further units the server announces are refused"},
    {"store.path", Type::text, 0, 0, "", "",
     "the preference store's file (empty: in the user's data folder)"},
    {"secrets.file", Type::text, 0, 0, "", "",
     "the secrets file (empty: the marked development file)"},
    {"video_ad.game_id", Type::text, 1, 0, "ironmere-dev", "",
     "the rewarded-video service's game identifier"},
    {"video_ad.initialize", Type::choice, 0, 0, "complete", "complete|failed",
     "what the local video service's initialisation reports"},
    {"video_ad.load", Type::choice, 0, 0, "loaded", "loaded|failed",
     "what the local video service's load reports"},
    {"video_ad.show", Type::choice, 0, 0, "completed", "completed|skipped|unknown|failed",
     "what the local video service's show reports"},
    {"video_ad.initialize_delay", Type::number, 0, 3600, "0", "",
     "seconds before the local video service reports its initialisation"},
    {"video_ad.load_delay", Type::number, 0, 3600, "0", "",
     "seconds before the local video service reports a load"},
    {"video_ad.show_delay", Type::number, 0, 3600, "0", "",
     "seconds before the local video service reports a show"},
};

// Bounds are stored as doubles for all types; this drops the fraction so that a message shows an
// integer bound as one.
std::int64_t whole(double bound) {
    return static_cast<std::int64_t>(bound);
}

// Splits at each '|': "loaded|failed" gives "loaded", then `rest` is "failed", where no bar is
// found, so the whole rest is taken and the loop ends. The views point into the entry's own text
// and copy nothing.
std::vector<std::string_view> choice_words(const SettingEntry& entry) {
    std::vector<std::string_view> words;
    std::string_view rest = entry.choices;
    while (!rest.empty()) {
        const auto bar = rest.find('|');
        words.push_back(rest.substr(0, bar));
        rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    }
    return words;
}

// Shared by both ways a list arrives: value_problem passes the items parsed from a text,
// problems() those of a file's array. An empty result means that the list is accepted.
std::string items_problem(const SettingEntry& entry, const std::vector<std::string>& items) {
    const auto count = static_cast<double>(items.size());
    // The count is checked first, so five hosts where six are needed gives "5 items" even when one
    // of them is blank.
    if (count < entry.low || count > entry.high)
        return fmt::format("{} items", items.size());
    for (const std::string& item : items) {
        if (trim_space(item).empty())
            return "an empty item";
    }
    return {};
}

std::string quoted(std::string_view value) {
    return "\"" + terminal_safe(value) + "\"";
}

std::string unknown_key(std::string_view key, std::string_view origin) {
    return fmt::format("{} ({}): there is no such setting (--help lists them)", terminal_safe(key),
                       origin);
}

// For battle.port set to 70000 by an override this gives: battle.port = "70000" (--set): out of
// range; battle.port takes a whole number from 1 to 65535.
std::string bad_value(const SettingEntry& entry, std::string_view origin, std::string_view value,
                      std::string_view why) {
    return fmt::format("{} = {} ({}): {}; {} takes {}", entry.name, quoted(value), origin, why,
                       entry.name, accepted_values(entry));
}

// The environment's form of each table's name: "IRONMERE_BATTLE_", "IRONMERE_VIDEO_AD_".
std::set<std::string> environment_sections() {
    std::set<std::string> sections;
    for (const SettingEntry& entry : kTable) {
        const std::string_view name = entry.name;
        // Settings of one table give the same prefix and the set keeps it once. The final '_'
        // stops IRONMERE_RANKING from counting as part of the rank table.
        sections.insert(Settings::environment_name(name.substr(0, name.find('.'))) + "_");
    }
    return sections;
}

}  // namespace

std::span<const SettingEntry> setting_table() {
    // The table has static storage, so this span, and the pointers find_setting returns, stay
    // valid for the whole run.
    return kTable;
}

const SettingEntry* find_setting(std::string_view name) {
    for (const SettingEntry& entry : kTable) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

std::string accepted_values(const SettingEntry& entry) {
    switch (entry.type) {
        case Type::whole_number:
            return fmt::format("a whole number from {} to {}", whole(entry.low), whole(entry.high));
        case Type::number:
            return fmt::format("a number from {} to {}", entry.low, entry.high);
        case Type::text:
            return entry.low >= 1 ? "a text that is not empty" : "a text";
        case Type::choice:
            return fmt::format("one of {}", fmt::join(choice_words(entry), ", "));
        case Type::list:
            // Equal bounds read better as one number: "a list of 6 texts" rather than "6 to 6".
            if (entry.low == entry.high)
                return fmt::format("a list of {} texts, none empty", whole(entry.low));
            return fmt::format("a list of {} to {} texts, none empty", whole(entry.low),
                               whole(entry.high));
    }
    // Reached only by a value outside the enumeration, as each type returns above. A new type
    // needs a case here and in value_problem.
    return {};
}

std::string value_problem(const SettingEntry& entry, std::string_view text) {
    switch (entry.type) {
        case Type::whole_number: {
            const auto n = parse_int64(text);
            if (!n)
                return "not a whole number";
            // A double holds whole numbers exactly up to 2^53. Larger ones may round, but they lie
            // far beyond the bounds in the table, so the comparison comes out the same.
            const auto v = static_cast<double>(*n);
            // Both bounds are accepted values: for a port, 1 and 65535 pass while 0 and 65536 do
            // not.
            return v < entry.low || v > entry.high ? "out of range" : "";
        }
        case Type::number: {
            const auto d = parse_double(text);
            if (!d)
                return "not a finite number";
            return *d < entry.low || *d > entry.high ? "out of range" : "";
        }
        case Type::text:
            // A text of white space alone counts as empty. The upper bound is not used for texts,
            // which is why it is 0 in the table.
            return entry.low >= 1 && trim_space(text).empty() ? "empty" : "";
        case Type::choice: {
            const auto words = choice_words(entry);
            return std::find(words.begin(), words.end(), trim_space(text)) == words.end()
                       ? "not one of the words it takes"
                       : "";
        }
        case Type::list: {
            // Two checks in turn: parse_list decides whether the text has the form of a list,
            // items_problem whether the number and content of the items suit this entry.
            const auto items = parse_list(text);
            return items ? items_problem(entry, *items) : "not a list";
        }
    }
    return {};
}

std::string settings_help() {
    std::string out = "Settings (key: what it is; what it takes; its default):\n";
    for (const SettingEntry& entry : kTable) {
        out += fmt::format("  {}: {}\n      {}; default: {}\n", entry.name, entry.help,
                           accepted_values(entry),
                           entry.default_value.empty() ? "(empty)" : entry.default_value);
    }
    return out;
}

std::optional<std::vector<std::string>> parse_list(std::string_view text) {
    text = trim_space(text);
    std::vector<std::string> items;
    // The first character picks the form: '[' means a TOML array, anything else is split at
    // commas. An empty text skips both and gives an empty list, whose length items_problem then
    // judges.
    if (!text.empty() && text.front() == '[') {
        try {
            // TOML has no bare values at the top level, so the text is made the value of a key.
            const toml::table table = toml::parse("list = " + std::string(text));
            const toml::array* array = table["list"].as_array();
            // More than one key means that the text went on after the array, for instance with a
            // line break and another assignment.
            if (array == nullptr || table.size() != 1)
                return std::nullopt;
            for (const toml::node& item : *array) {
                if (const auto* s = item.as_string()) {
                    // A string may be empty in this form. It is kept here, and value_problem
                    // refuses it through items_problem.
                    items.push_back(s->get());
                } else if (const auto* i = item.as_integer()) {
                    items.push_back(std::to_string(i->get()));
                } else {
                    return std::nullopt;
                }
            }
        } catch (const toml::parse_error&) {
            return std::nullopt;
        }
        return items;
    }
    while (!text.empty()) {
        const auto comma = text.find(',');
        // With no comma left, `comma` is npos and substr takes the whole rest. For "a, b" the
        // first round takes "a", the second trims " b" to "b" and leaves the loop.
        const std::string_view item = trim_space(text.substr(0, comma));
        if (item.empty())
            return std::nullopt;
        items.emplace_back(item);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
        // Without this test "a," would pass as a list of one item, because the loop would simply
        // end on the empty rest.
        if (trim_space(text).empty())
            return std::nullopt;  // a comma with nothing after it
    }
    return items;
}

// Checks each layer by itself, not the value that wins, so a bad value in a file is reported even
// when an override hides it. The lines come in the order overrides, environment, scalars from
// files, lists from files.
std::vector<std::string> Settings::problems() const {
    std::vector<std::string> found;
    for (const auto& [key, value] : overrides_) {
        const SettingEntry* entry = find_setting(key);
        if (entry == nullptr) {
            found.push_back(unknown_key(key, "--set"));
        } else if (auto why = value_problem(*entry, value); !why.empty()) {
            found.push_back(bad_value(*entry, "--set", value, why));
        }
    }
    // Follows the same switch as get(), so variables that would not be read are not reported
    // either.
    if (use_environment_ && environ != nullptr) {
        const std::set<std::string> sections = environment_sections();
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string_view assignment = *variable;
            const std::string_view name = assignment.substr(0, assignment.find('='));
            const bool in_section =
                std::any_of(sections.begin(), sections.end(),
                            [&](const std::string& s) { return name.starts_with(s); });
            // Other variables are passed over, among them IRONMERE_CONFIG_DIR, as no setting's
            // name begins with "config.".
            if (!in_section)
                continue;
            // Each entry's name is turned into its environment form for the comparison, since a
            // '_' in the variable could stand for several characters of the key.
            const auto known = std::find_if(
                std::begin(kTable), std::end(kTable),
                [&](const SettingEntry& entry) { return environment_name(entry.name) == name; });
            if (known == std::end(kTable)) {
                found.push_back(unknown_key(name, "the environment"));
                continue;
            }
            // An entry without '=' has a name as long as itself; taking substr one past its end
            // would throw.
            const std::string_view value =
                name.size() < assignment.size() ? assignment.substr(name.size() + 1) : "";
            if (auto why = value_problem(*known, value); !why.empty())
                found.push_back(bad_value(*known, std::string(name), value, why));
        }
    }
    for (const auto& [key, value] : files_) {
        const SettingEntry* entry = find_setting(key);
        if (entry == nullptr) {
            found.push_back(unknown_key(key, value.origin));
        } else if (entry->type == Type::list) {
            found.push_back(bad_value(*entry, value.origin, value.text, "not a list"));
        } else if (auto why = value_problem(*entry, value.text); !why.empty()) {
            found.push_back(bad_value(*entry, value.origin, value.text, why));
        }
    }
    for (const auto& [key, list] : lists_) {
        const SettingEntry* entry = find_setting(key);
        // Rebuilds a readable form of the array for the message, with the items joined by commas
        // and without their own quotes.
        const std::string shown = fmt::format("[{}]", fmt::join(list.items, ", "));
        if (entry == nullptr) {
            found.push_back(unknown_key(key, list.origin));
        } else if (entry->type != Type::list) {
            found.push_back(bad_value(*entry, list.origin, shown, "a list"));
        } else if (auto why = items_problem(*entry, list.items); !why.empty()) {
            found.push_back(bad_value(*entry, list.origin, shown, why));
        }
    }
    return found;
}

}  // namespace engine
