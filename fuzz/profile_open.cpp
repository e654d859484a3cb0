// Any bytes opened as a preference store (held in memory) must give a store that holds
// exactly what the bytes hold, or a refusal with its reason: never a crash, never a read
// outside a buffer, and never an empty store over data that a save would then replace.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>

#include <sqlite3.h>

#include "engine/log.hpp"
#include "engine/prefs_sqlite.hpp"

namespace {

using Values = std::map<std::string, engine::PreferenceStore::Value, std::less<>>;

void require(bool ok) {
    if (!ok)
        std::abort();
}

// What the bytes hold, read by SQLite alone: the rows of the store's table that are a text
// key with an int (kind 0, within 32 bits) or a text (kind 1). nullopt when SQLite cannot
// read them.
std::optional<Values> rows_of(std::span<const std::uint8_t> bytes) {
    sqlite3* db = nullptr;
    std::optional<Values> rows;
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() + 1));
    if (sqlite3_open(":memory:", &db) != SQLITE_OK || copy == nullptr) {
        sqlite3_free(copy);
        sqlite3_close(db);
        return rows;
    }
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    const auto size = static_cast<sqlite3_int64>(bytes.size());
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_deserialize(db, "main", copy, size, size + 1,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) ==
        SQLITE_OK) {
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
        const bool blank = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 0;
        sqlite3_finalize(stmt);
        stmt = nullptr;
        if (blank) {
            rows.emplace();
        } else if (sqlite3_prepare_v2(
                       db,
                       "SELECT key, kind, int_value, text_value FROM prefs "
                       "WHERE typeof(key) = 'text' AND typeof(kind) = 'integer' AND ("
                       " (kind = 0 AND typeof(int_value) = 'integer'"
                       "  AND int_value BETWEEN -2147483648 AND 2147483647)"
                       " OR (kind = 1 AND typeof(text_value) = 'text'))",
                       -1, &stmt, nullptr) == SQLITE_OK) {
            Values found;
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                std::string name(key == nullptr ? "" : key,
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
                if (sqlite3_column_int64(stmt, 1) == 0) {
                    found.insert_or_assign(std::move(name), engine::PreferenceStore::Value{
                                                                sqlite3_column_int(stmt, 2)});
                } else {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
                    found.insert_or_assign(
                        std::move(name),
                        engine::PreferenceStore::Value{
                            std::string(text == nullptr ? "" : text,
                                        static_cast<std::size_t>(sqlite3_column_bytes(stmt, 3)))});
                }
            }
            if (rc == SQLITE_DONE)
                rows = std::move(found);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::set_log_echo(false);
    engine::journal().set_capacity(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    auto failure = engine::StoreOpenFailure::none;
    auto store = engine::SqlitePreferenceStore::open_image(bytes, &error, &failure);
    if (!store) {
        require(failure != engine::StoreOpenFailure::none && !error.empty());
        return 0;
    }
    require(failure == engine::StoreOpenFailure::none);
    const std::optional<Values> held = rows_of(bytes);
    require(held.has_value());  // bytes the store opened are bytes SQLite reads
    require(store->values() == *held);

    // A save goes to the store's own copy, or fails with its cause (a schema from outside
    // may refuse it); it never takes what was loaded away.
    store->set_int("fuzz.written", 1);
    store->save();
    require(store->values().size() >= held->size());
    return 0;
}
