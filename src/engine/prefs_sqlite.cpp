/*
 * Keeps the preference map in one SQLite table, read whole when a store is opened and rewritten
 * whole by each save. open() takes a file and open_image() takes bytes held in memory; both pass
 * through check_and_load, which checks the database before anything is written, then creates the
 * table if needed, prepares the statements and loads the rows. persist() later reuses those
 * statements inside one transaction. Refusals carry a text and a StoreOpenFailure kind, and
 * use_file_prefs installs the new store in place of the current one only after it has opened.
 */
#include "engine/prefs_sqlite.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/log.hpp"
#include "engine/settings.hpp"

namespace engine {

namespace {

// These numbers are stored in the table's kind column, so changing one would make rows already
// saved read as the wrong kind or be skipped.
constexpr int kind_int = 0;
constexpr int kind_string = 1;

void set_error(std::string* error, std::string text) {
    if (error != nullptr)
        *error = std::move(text);
}

// Runs a prepared statement that returns no rows.
bool run(sqlite3_stmt* stmt) {
    // The reset follows a failed step too, so that the statement can run again. It leaves bound
    // values in place, which is why persist clears them itself.
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

// Callers may pass null for either output they do not need.
void note_failure(std::string* error, StoreOpenFailure* failure, StoreOpenFailure kind,
                  std::string text) {
    set_error(error, std::move(text));
    if (failure != nullptr)
        *failure = kind;
}

// The database's last error, with the system's reason when there is one ("unable to open
// database file: Permission denied").
std::string cause_of(sqlite3* db) {
    // Both calls report on the latest failure of this connection, so this must run before another
    // statement such as a rollback.
    std::string cause = sqlite3_errmsg(db);
    if (const int e = sqlite3_system_errno(db); e != 0)
        cause += fmt::format(": {}", std::strerror(e));
    return cause;
}

// The one number a query gives; nullopt when it fails.
std::optional<std::int64_t> single_number(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::optional<std::int64_t> result;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        result = sqlite3_column_int64(stmt, 0);
    }
    // Finalizing a null statement does nothing, so this also serves when the prepare failed.
    sqlite3_finalize(stmt);
    return result;
}

// What the database's integrity check finds first; empty when it finds nothing.
std::string integrity_problem(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    std::string problem;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &stmt, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db);
    } else if (sqlite3_step(stmt) != SQLITE_ROW) {
        problem = sqlite3_errmsg(db);
    } else {
        // A sound database answers with the single row "ok"; otherwise the row describes a
        // problem, and the argument 1 stops the check at the first.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        problem = text == nullptr ? "no verdict" : text;
        if (problem == "ok")
            problem.clear();
    }
    sqlite3_finalize(stmt);
    return problem;
}

// Why nothing can be written to the database; empty when a write goes through. The write
// is a table made and rolled back, which needs the file and its journal beside it.
std::string write_problem(sqlite3* db) {
    std::string problem;
    char* message = nullptr;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE; CREATE TABLE ironmere_write_check (x);", nullptr,
                     nullptr, &message) != SQLITE_OK) {
        problem = cause_of(db);
    }
    sqlite3_free(message);
    // Autocommit is off while a transaction is open. If BEGIN itself failed there is nothing to
    // roll back; in the other cases this takes the test table away again.
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return problem;
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::open(
    const std::filesystem::path& path, std::string* error, StoreOpenFailure* failure) {
    namespace fs = std::filesystem;
    const auto refuse = [&](StoreOpenFailure kind, std::string text) {
        note_failure(error, failure, kind, std::move(text));
        return nullptr;
    };
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return refuse(StoreOpenFailure::unusable,
                      fmt::format("{} is a folder, not a store file", path.string()));
    // A bare file name has no parent path and lies in the working directory, so there is no folder
    // to make.
    if (path.has_parent_path()) {
        const fs::path folder = path.parent_path();
        if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
            return refuse(StoreOpenFailure::unusable,
                          fmt::format("{} is a file, not a folder", folder.string()));
        }
        fs::create_directories(folder, ec);
        if (ec) {
            return refuse(
                StoreOpenFailure::unwritable,
                fmt::format("the folder {} cannot be made: {}", folder.string(), ec.message()));
        }
    }
    // Asked before the open, which may create the file. It later separates a file that cannot be
    // opened from one that cannot be made.
    const bool existed = fs::exists(path, ec);
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore());
    store->path_ = path;
    // SQLite can hand back a connection even when opening fails; the store already owns it, so an
    // early return closes it. NOMUTEX leaves out the connection's own locking, so two threads must
    // not use a store at once.
    const int rc =
        sqlite3_open_v2(path.c_str(), &store->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // There is no connection to ask when SQLite could not allocate one, so the text then comes
        // from the result code.
        const std::string why =
            store->db_ != nullptr ? sqlite3_errmsg(store->db_) : sqlite3_errstr(rc);
        if (existed) {
            return refuse(StoreOpenFailure::unusable,
                          fmt::format("{} cannot be opened: {}", path.string(), why));
        }
        return refuse(StoreOpenFailure::unwritable,
                      fmt::format("{} cannot be made in its folder: {}", path.string(), why));
    }
    // A size that cannot be read is passed on as 0, the same as for a new file, and 0 turns off
    // the check for a file too short.
    const std::uintmax_t size = existed ? fs::file_size(path, ec) : 0;
    if (!store->check_and_load(path.string(), ec ? 0 : size, error, failure))
        return nullptr;
    return store;
}

// The database lives in memory on a copy of the bytes, so saving to this store changes neither the
// caller's bytes nor a file.
std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::open_image(
    std::span<const std::uint8_t> bytes, std::string* error, StoreOpenFailure* failure) {
    const auto refuse = [&](StoreOpenFailure kind, std::string text) {
        note_failure(error, failure, kind, std::move(text));
        return nullptr;
    };
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore());
    const std::string name = "the store image";
    if (sqlite3_open_v2(":memory:", &store->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        return refuse(StoreOpenFailure::unusable, name + " cannot be opened");
    }
    // SQLite owns the copy from here on, and frees it also when the call fails.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() + 1));
    // One byte more than the image is requested because SQLite answers a request for 0 bytes with
    // null, and an empty image would look like a lack of memory.
    if (copy == nullptr)
        return refuse(StoreOpenFailure::unusable, name + " cannot be held");
    // An empty span may have a null data pointer, which memcpy must not be given.
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    // The buffer must come from SQLite's allocator, since the flags below let SQLite enlarge it
    // when a save needs more room and free it on close.
    const auto size = static_cast<sqlite3_int64>(bytes.size());
    if (sqlite3_deserialize(store->db_, "main", copy, size, size + 1,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
        SQLITE_OK) {
        return refuse(StoreOpenFailure::damaged,
                      fmt::format("{} is damaged ({})", name, sqlite3_errmsg(store->db_)));
    }
    if (!store->check_and_load(name, bytes.size(), error, failure))
        return nullptr;
    return store;
}

bool SqlitePreferenceStore::check_and_load(const std::string& name, std::uintmax_t byte_size,
                                           std::string* error, StoreOpenFailure* failure) {
    const auto refuse = [&](StoreOpenFailure kind, std::string text) {
        note_failure(error, failure, kind, std::move(text));
        return false;
    };
    // Waits up to 2000 milliseconds for a lock held by another connection before a statement fails
    // as busy.
    sqlite3_busy_timeout(db_, 2000);
    // Nothing is written before the file is known to be sound: a damaged store opens
    // without complaint and fails only on the pages it reads, so an empty read of it
    // followed by a save would replace the player's progress.
    if (std::string why = integrity_problem(db_); !why.empty())
        return refuse(StoreOpenFailure::damaged, fmt::format("{} is damaged ({})", name, why));
    // The number of schema entries sorts the cases: 0 is a new or empty database that the setup
    // below fills, and more than 0 is an existing one that must already have the prefs table.
    const std::optional<std::int64_t> objects =
        single_number(db_, "SELECT count(*) FROM sqlite_master");
    if (!objects) {
        return refuse(StoreOpenFailure::damaged,
                      fmt::format("{} is damaged ({})", name, sqlite3_errmsg(db_)));
    }
    // Bytes too few for a database read as an empty one; they are no new store either.
    if (*objects == 0 && byte_size > 0 &&
        single_number(db_, "PRAGMA page_count").value_or(0) == 0) {
        return refuse(StoreOpenFailure::damaged,
                      fmt::format("{} is damaged (too short to be a database)", name));
    }
    // Without this check the setup below would add a prefs table to a database that belongs to
    // something else.
    if (*objects > 0 &&
        single_number(db_,
                      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'")
                .value_or(0) != 1) {
        return refuse(StoreOpenFailure::damaged,
                      fmt::format("{} is damaged (it is a database without the table of "
                                  "preferences)",
                                  name));
    }
    if (std::string why = write_problem(db_); !why.empty()) {
        return refuse(StoreOpenFailure::unwritable,
                      fmt::format("{} cannot be written ({})", name, why));
    }
    // Full syncs: a save that returned is on disk; an interrupted one rolls back on the next
    // open through the journal.
    const char* setup =
        "PRAGMA synchronous = FULL;"
        "CREATE TABLE IF NOT EXISTS prefs ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " kind INTEGER NOT NULL,"
        " int_value INTEGER,"
        " text_value TEXT) WITHOUT ROWID;";
    // The sync level belongs to the connection and is not kept in the file, so it is set at each
    // open. An existing table is left as it is by IF NOT EXISTS.
    char* message = nullptr;
    if (sqlite3_exec(db_, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied before it is freed, as the refusal below still needs it.
        std::string why = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        return refuse(StoreOpenFailure::unwritable,
                      fmt::format("{} cannot be written ({})", name, why));
    }
    std::string why;
    // This comes after the setup because SQLite compiles a statement only when the tables it names
    // exist, and load steps a statement that prepare made.
    if (!prepare(&why) || !load(&why))
        return refuse(StoreOpenFailure::damaged, fmt::format("{} is damaged ({})", name, why));
    return true;
}

// Statements go first, since sqlite3_close refuses to close a connection that still has some.
// Nothing is saved here, so writes made after the last save are dropped.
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
    // Statements made before a failure stay in their slots, where the destructor finalizes them.
    for (const auto& s : statements) {
        if (sqlite3_prepare_v2(db_, s.sql, -1, s.slot, nullptr) != SQLITE_OK) {
            set_error(error, fmt::format("cannot prepare the store: {}", sqlite3_errmsg(db_)));
            return false;
        }
    }
    return true;
}

// Rows are gathered in a local map that replaces the one in memory once reading has ended well. A
// row with an unexpected type, kind or range is skipped rather than failing the load, and the next
// save drops it from the table, because persist rewrites the table from memory.
bool SqlitePreferenceStore::load(std::string* error) {
    std::map<std::string, Value, std::less<>> values;
    int rc;
    while ((rc = sqlite3_step(select_)) == SQLITE_ROW) {
        if (sqlite3_column_type(select_, 0) != SQLITE_TEXT)
            continue;
        // The text is fetched before its size, as the fetch may convert the value. The pointer
        // holds until the next step, so the bytes are copied, by length, which keeps any zero
        // bytes inside.
        const auto* key_text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
        const int key_size = sqlite3_column_bytes(select_, 0);
        if (key_text == nullptr || key_size < 0)
            continue;
        std::string key(key_text, static_cast<std::size_t>(key_size));
        if (sqlite3_column_type(select_, 1) != SQLITE_INTEGER)
            continue;
        const sqlite3_int64 kind = sqlite3_column_int64(select_, 1);
        if (kind == kind_int) {
            if (sqlite3_column_type(select_, 2) != SQLITE_INTEGER)
                continue;
            const sqlite3_int64 v = sqlite3_column_int64(select_, 2);
            // SQLite integers have 64 bits. A stored 3000000000 would turn into -1294967296 in the
            // cast, so it is skipped and reads give the caller's default.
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
    // Resetting ends the read, which would otherwise keep a lock on the database.
    sqlite3_reset(select_);
    // The loop ends on errors as well as after the last row, and only SQLITE_DONE means that all
    // rows were seen.
    if (rc != SQLITE_DONE) {
        set_error(error, fmt::format("cannot read the store: {}", sqlite3_errmsg(db_)));
        return false;
    }
    replace_values(std::move(values));
    return true;
}

bool SqlitePreferenceStore::persist(const std::map<std::string, Value, std::less<>>& values,
                                    std::string& cause) {
    // BEGIN IMMEDIATE takes the write lock at once, so a busy database is noticed before any row
    // is touched. No transaction is open after a failure here, so there is nothing to roll back.
    if (!run(begin_)) {
        cause = cause_of(db_);
        return false;
    }
    // Deleting all rows first lets keys removed in memory vanish from the file too. Until the
    // commit, the old rows can still be brought back.
    bool ok = run(clear_);
    constexpr std::size_t max_bytes = static_cast<std::size_t>(std::numeric_limits<int>::max());
    for (auto it = values.begin(); ok && it != values.end(); ++it) {
        const std::string& key = it->first;
        const auto* text = std::get_if<std::string>(&it->second);
        // The bind calls take the length as an int, and a larger size would not survive the cast.
        if (key.size() > max_bytes || (text != nullptr && text->size() > max_bytes)) {
            cause = "a value too large to store";
            ok = false;
            break;
        }
        // SQLITE_STATIC means SQLite keeps the pointer and makes no copy. The map holds these
        // strings unchanged until the statement has run.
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
        // Drops the pointers into the map, which must not stay bound after this call returns.
        sqlite3_clear_bindings(insert_);
    }
    if (ok)
        ok = run(commit_);
    // The commit itself can fail, for example on a full disk, and then lands here too. The cause
    // is read before the rollback, which would replace the connection's last error; a cause set
    // above is kept.
    if (!ok) {
        if (cause.empty())
            cause = cause_of(db_);
        // Its result is not needed: SQLite may have rolled back by itself after some errors, and
        // then this statement fails without effect.
        run(rollback_);
    }
    return ok;
}

// The first usable source wins: the store.path setting, XDG_DATA_HOME, HOME, then a file in the
// working directory. With HOME=/home/user alone the result is
// /home/user/.local/share/ironmere/prefs.sqlite3.
std::filesystem::path default_prefs_path() {
    const std::string configured = settings().get_string("store.path");
    if (!configured.empty())
        return configured;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty value is passed over, so the path does not depend on the working
    // directory.
    if (xdg != nullptr && *xdg == '/')
        return std::filesystem::path(xdg) / "ironmere" / "prefs.sqlite3";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "ironmere" / "prefs.sqlite3";
    }
    return "ironmere-prefs.sqlite3";
}

bool use_file_prefs(std::string* error, StoreOpenFailure* failure) {
    std::string reason;
    const std::filesystem::path path = default_prefs_path();
    // The reason goes to a local string so that the log has it even when the caller passes no
    // error pointer.
    auto store = SqlitePreferenceStore::open(path, &reason, failure);
    if (!store) {
        log_error(fmt::format("preference store: {}; keeping the current store", reason));
        set_error(error, reason);
        return false;
    }
    // Values held by the former store are not carried over; from here on prefs() shows what the
    // file contained.
    set_prefs(std::move(store));
    return true;
}

}  // namespace engine
