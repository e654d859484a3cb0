#include "engine/prefs_sqlite.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdlib>
#include <limits>
#include <system_error>

#include "engine/log.hpp"
#include "engine/settings.hpp"

namespace engine {

namespace {

constexpr int kind_int = 0;
constexpr int kind_string = 1;

void set_error(std::string* error, std::string text) {
    if (error != nullptr)
        *error = std::move(text);
}

// Runs a prepared statement that returns no rows.
bool run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::open(
    const std::filesystem::path& path, std::string* error) {
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore());
    store->path_ = path;
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    const int rc =
        sqlite3_open_v2(path.c_str(), &store->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        set_error(error, fmt::format("cannot open {}: {}", path.string(),
                                     store->db_ != nullptr ? sqlite3_errmsg(store->db_)
                                                           : sqlite3_errstr(rc)));
        return nullptr;
    }
    sqlite3_busy_timeout(store->db_, 2000);
    // Full syncs: a save that returned is on disk; an interrupted one rolls back on the next
    // open through the journal.
    const char* setup =
        "PRAGMA synchronous = FULL;"
        "CREATE TABLE IF NOT EXISTS prefs ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " kind INTEGER NOT NULL,"
        " int_value INTEGER,"
        " text_value TEXT) WITHOUT ROWID;";
    char* message = nullptr;
    if (sqlite3_exec(store->db_, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        set_error(error, fmt::format("{} is not a usable store: {}", path.string(),
                                     message != nullptr ? message : "unknown error"));
        sqlite3_free(message);
        return nullptr;
    }
    if (!store->prepare(error) || !store->load(error))
        return nullptr;
    return store;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    for (sqlite3_stmt* s : {begin_, clear_, insert_, commit_, rollback_, select_}) {
        sqlite3_finalize(s);
    }
    if (db_ != nullptr)
        sqlite3_close(db_);
}

bool SqlitePreferenceStore::prepare(std::string* error) {
    const struct {
        sqlite3_stmt** slot;
        const char* sql;
    } statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&clear_, "DELETE FROM prefs"},
        {&insert_, "INSERT INTO prefs (key, kind, int_value, text_value) VALUES (?1, ?2, ?3, ?4)"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&select_, "SELECT key, kind, int_value, text_value FROM prefs"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v2(db_, s.sql, -1, s.slot, nullptr) != SQLITE_OK) {
            set_error(error, fmt::format("cannot prepare the store: {}", sqlite3_errmsg(db_)));
            return false;
        }
    }
    return true;
}

bool SqlitePreferenceStore::load(std::string* error) {
    std::map<std::string, Value, std::less<>> values;
    int rc;
    while ((rc = sqlite3_step(select_)) == SQLITE_ROW) {
        if (sqlite3_column_type(select_, 0) != SQLITE_TEXT)
            continue;
        const auto* key_text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
        const int key_size = sqlite3_column_bytes(select_, 0);
        if (key_text == nullptr || key_size < 0)
            continue;
        std::string key(key_text, static_cast<std::size_t>(key_size));
        const int kind = sqlite3_column_int(select_, 1);
        if (kind == kind_int) {
            if (sqlite3_column_type(select_, 2) != SQLITE_INTEGER)
                continue;
            const sqlite3_int64 v = sqlite3_column_int64(select_, 2);
            if (v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max()) {
                continue;
            }
            values.insert_or_assign(std::move(key), Value{static_cast<std::int32_t>(v)});
        } else if (kind == kind_string) {
            if (sqlite3_column_type(select_, 3) != SQLITE_TEXT)
                continue;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 3));
            const int size = sqlite3_column_bytes(select_, 3);
            if (text == nullptr || size < 0)
                continue;
            values.insert_or_assign(std::move(key),
                                    Value{std::string(text, static_cast<std::size_t>(size))});
        }
    }
    sqlite3_reset(select_);
    if (rc != SQLITE_DONE) {
        set_error(error, fmt::format("cannot read the store: {}", sqlite3_errmsg(db_)));
        return false;
    }
    replace_values(std::move(values));
    return true;
}

bool SqlitePreferenceStore::persist(const std::map<std::string, Value, std::less<>>& values) {
    if (!run(begin_)) {
        log_error(fmt::format("preference store: cannot begin a save: {}", sqlite3_errmsg(db_)));
        return false;
    }
    bool ok = run(clear_);
    constexpr std::size_t max_bytes = static_cast<std::size_t>(std::numeric_limits<int>::max());
    for (auto it = values.begin(); ok && it != values.end(); ++it) {
        const std::string& key = it->first;
        const auto* text = std::get_if<std::string>(&it->second);
        if (key.size() > max_bytes || (text != nullptr && text->size() > max_bytes)) {
            ok = false;
            break;
        }
        sqlite3_bind_text(insert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const auto* i = std::get_if<std::int32_t>(&it->second)) {
            sqlite3_bind_int(insert_, 2, kind_int);
            sqlite3_bind_int64(insert_, 3, *i);
            sqlite3_bind_null(insert_, 4);
        } else {
            const std::string& s = std::get<std::string>(it->second);
            sqlite3_bind_int(insert_, 2, kind_string);
            sqlite3_bind_null(insert_, 3);
            sqlite3_bind_text(insert_, 4, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        ok = run(insert_);
        sqlite3_clear_bindings(insert_);
    }
    if (ok)
        ok = run(commit_);
    if (!ok) {
        log_error(fmt::format("preference store: save failed: {}", sqlite3_errmsg(db_)));
        run(rollback_);
    }
    return ok;
}

std::filesystem::path default_prefs_path() {
    const std::string configured = settings().get_string("store.path");
    if (!configured.empty())
        return configured;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg == '/')
        return std::filesystem::path(xdg) / "ironmere" / "prefs.sqlite3";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "ironmere" / "prefs.sqlite3";
    }
    return "ironmere-prefs.sqlite3";
}

bool use_file_prefs(std::string* error) {
    std::string reason;
    const std::filesystem::path path = default_prefs_path();
    auto store = SqlitePreferenceStore::open(path, &reason);
    if (!store) {
        log_error(fmt::format("preference store: {}; keeping the current store", reason));
        set_error(error, reason);
        return false;
    }
    set_prefs(std::move(store));
    return true;
}

}  // namespace engine
