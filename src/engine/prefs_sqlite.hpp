#pragma once
// The preference store's file backend: one SQLite database file.
//
// Every save rewrites the stored table inside one transaction, so an interrupted save (a
// crash, a killed process, a full disk) leaves either the previous or the new state, never
// a mix. Stored rows that do not read back as a value of their kind are skipped on load (the
// key then reads as its default).

#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePreferenceStore final : public PreferenceStore {
  public:
    // Opens (creating when missing, with its folders) the store at `path` and loads it.
    // nullptr with a reason when the file cannot be opened or is not a store.
    static std::unique_ptr<SqlitePreferenceStore> open(const std::filesystem::path& path,
                                                       std::string* error = nullptr);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }

  protected:
    bool persist(const std::map<std::string, Value, std::less<>>& values) override;

  private:
    SqlitePreferenceStore() = default;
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
bool use_file_prefs(std::string* error = nullptr);

}  // namespace engine
