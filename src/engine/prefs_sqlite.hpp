#pragma once
// The preference store's file backend: one SQLite database file.
//
// Every save rewrites the stored table inside one transaction, so an interrupted save (a
// crash, a killed process, a full disk) leaves either the previous or the new state, never
// a mix. A file that is damaged is refused at open and never written, so a player's
// progress in it is never replaced by an empty store. Stored rows that do not read back as a value
// of their kind are skipped on load (the key then reads as its default).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/prefs.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// What kept a store from opening.
enum class StoreOpenFailure {
    none,
    // The file or its folder cannot be had (a folder where the file belongs, a file where the
    // folder belongs, no access).
    unusable,
    // The file is not a sound store: not a database, failing the database's integrity check,
    // or a database without the store's table. It is left exactly as it is.
    damaged,
    // The store cannot be written (a read-only file or folder, a full disk, another program
    // holding it), so nothing of a session could be saved.
    unwritable,
};

class SqlitePreferenceStore final : public PreferenceStore {
  public:
    // Opens (creating when missing, with its folders) the store at `path` and loads it.
    // Before anything is written, the file must pass the database's integrity check and
    // hold the store's table (or hold nothing at all, as a new file does), and must be
    // writable. nullptr with a reason naming the file, and what kind of failure it is,
    // otherwise; a file refused as damaged is never written.
    static std::unique_ptr<SqlitePreferenceStore> open(const std::filesystem::path& path,
                                                       std::string* error = nullptr,
                                                       StoreOpenFailure* failure = nullptr);
    // The same checks and load over a copy of a store file's bytes held in memory; saves go
    // to that copy only.
    static std::unique_ptr<SqlitePreferenceStore> open_image(std::span<const std::uint8_t> bytes,
                                                             std::string* error = nullptr,
                                                             StoreOpenFailure* failure = nullptr);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }

  protected:
    bool persist(const std::map<std::string, Value, std::less<>>& values,
                 std::string& cause) override;

  private:
    SqlitePreferenceStore() = default;
    // The checks, the table of a new store, the statements and the load, over db_.
    bool check_and_load(const std::string& name, std::uintmax_t byte_size, std::string* error,
                        StoreOpenFailure* failure);
    bool prepare(std::string* error);
    bool load(std::string* error);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
};

// Where the store file lives: the setting "store.path" when set, otherwise
// $XDG_DATA_HOME/ironmere/prefs.sqlite3, otherwise ~/.local/share/ironmere/prefs.sqlite3
// (the working folder when there is no home either).
std::filesystem::path default_prefs_path();

// Installs the file store at default_prefs_path() as prefs(). On failure the current store
// stays, the reason is logged and false returned.
bool use_file_prefs(std::string* error = nullptr, StoreOpenFailure* failure = nullptr);

}  // namespace engine
