/*
 * Keeps the rankings and saves in SQLite through one connection and one shared set of prepared
 * statements. Opening checks the file, creates the tables and then prepares the statements. A
 * caller starts a Transaction, runs its operations and commits; leaving the scope without a commit
 * rolls back. The operations work through short-lived Query objects, and one must be gone before
 * its statement is used again. Places in a week are not stored but counted from the ratings.
 */
#include "servers/rank/store.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <random>
#include <thread>

namespace rank_server {

namespace {

// Kept in the file's user_version. Raising it alters no existing table, as those are created only
// where absent, and makes open() refuse files with the old number.
constexpr int kSchemaVersion = 1;
// The client numbers the near list from 10 down while the player is in the top 11, so the
// list holds the ten rows above the player.
constexpr std::int64_t kNearRows = 10;
constexpr int kCodeAttempts = 64;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS accounts ("
    " sn INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL DEFAULT '\?\?\?',"
    " level INTEGER NOT NULL DEFAULT 1,"
    " rating INTEGER NOT NULL DEFAULT 0,"
    " kills INTEGER NOT NULL DEFAULT 0,"
    " games INTEGER NOT NULL DEFAULT 0,"
    " gold INTEGER NOT NULL DEFAULT 0,"
    " iron INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS weekly ("
    " week INTEGER NOT NULL, sn INTEGER NOT NULL,"
    " rating INTEGER NOT NULL, kills INTEGER NOT NULL, games INTEGER NOT NULL,"
    " PRIMARY KEY (week, sn)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS weekly_order ON weekly (week, rating DESC, sn);"
    "CREATE TABLE IF NOT EXISTS rewards ("
    " week INTEGER NOT NULL, sn INTEGER NOT NULL, PRIMARY KEY (week, sn)) WITHOUT ROWID;"
    // state: 0 can be loaded, 1 loaded, 2 replaced by a newer save of the same SN. Spent
    // codes stay, so that no code is ever issued twice.
    "CREATE TABLE IF NOT EXISTS saves ("
    " code INTEGER PRIMARY KEY, sn INTEGER NOT NULL, state INTEGER NOT NULL DEFAULT 0,"
    " lv INTEGER NOT NULL, iron INTEGER NOT NULL, gold INTEGER NOT NULL,"
    " trophy_point INTEGER NOT NULL, skin_index INTEGER NOT NULL,"
    " pstr INTEGER NOT NULL, phea INTEGER NOT NULL, pman INTEGER NOT NULL, pluk INTEGER NOT NULL,"
    " wstr INTEGER NOT NULL, whea INTEGER NOT NULL, wman INTEGER NOT NULL, wluk INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS saves_live ON saves (sn) WHERE state = 0;"
    "CREATE TABLE IF NOT EXISTS coupons (sn INTEGER PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS bans (sn INTEGER PRIMARY KEY);";

// One use of a prepared statement: binds in order, steps, and resets the statement when it
// goes out of scope, so that no statement stays open across a commit.
class Query {
  public:
    Query(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    // A reset keeps the bindings, so they are cleared too. Its result only repeats the last step's
    // error, which next() has already thrown.
    ~Query() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(std::int64_t v) {
        check(sqlite3_bind_int64(stmt_, ++bound_, v));
        return *this;
    }
    Query& bind(const std::string& text) {
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw StoreError("a text too long for the database");
        check(sqlite3_bind_text(stmt_, ++bound_, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there to read.
    bool next() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw StoreError(fmt::format("{} ({})", sqlite3_errmsg(db_), sqlite3_sql(stmt_)));
    }
    void run() {
        while (next()) {
        }
    }
    std::int64_t i64(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        // Asked after the text, so that it counts the bytes of the UTF-8 form.
        const int n = sqlite3_column_bytes(stmt_, col);
        return p != nullptr && n > 0 ? std::string(p, static_cast<std::size_t>(n)) : std::string();
    }

  private:
    void check(int rc) const {
        if (rc != SQLITE_OK)
            throw StoreError(fmt::format("cannot bind a value: {}", sqlite3_errmsg(db_)));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    int bound_ = 0;
};

std::int32_t to_i32(std::int64_t v, const char* what) {
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        throw StoreError(fmt::format("{} {} is outside the int32 range", what, v));
    return static_cast<std::int32_t>(v);
}

}  // namespace

// A new statement needs a field here and an entry in kAll, as preparing and finalizing both walk
// that table.
struct RankStore::Statements {
    sqlite3_stmt* begin_read = nullptr;
    sqlite3_stmt* begin_write = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* banned = nullptr;
    sqlite3_stmt* new_account = nullptr;
    sqlite3_stmt* report_account = nullptr;
    sqlite3_stmt* report_week = nullptr;
    sqlite3_stmt* standing = nullptr;
    sqlite3_stmt* index_of = nullptr;
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* above_same = nullptr;
    sqlite3_stmt* above_higher = nullptr;
    sqlite3_stmt* claim = nullptr;
    sqlite3_stmt* coupon = nullptr;
    sqlite3_stmt* retire_saves = nullptr;
    sqlite3_stmt* code_taken = nullptr;
    sqlite3_stmt* insert_save = nullptr;
    sqlite3_stmt* find_save = nullptr;
    sqlite3_stmt* spend_save = nullptr;

    struct Entry {
        sqlite3_stmt* Statements::*slot;
        const char* sql;
    };
    // BEGIN IMMEDIATE takes the write lock at the start, so a competing writer is met before any
    // work is done. In the upserts a bare column is the stored value and excluded the incoming
    // one: a rating of 50 and a report of -10 give 40, while gold is replaced.
    static constexpr Entry kAll[] = {
        {&Statements::begin_read, "BEGIN"},
        {&Statements::begin_write, "BEGIN IMMEDIATE"},
        {&Statements::commit, "COMMIT"},
        {&Statements::rollback, "ROLLBACK"},
        {&Statements::banned, "SELECT 1 FROM bans WHERE sn = ?1"},
        {&Statements::new_account, "INSERT INTO accounts DEFAULT VALUES"},
        {&Statements::report_account,
         "INSERT INTO accounts (sn, name, level, rating, kills, games, gold, iron)"
         " VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7)"
         " ON CONFLICT (sn) DO UPDATE SET name = excluded.name, level = excluded.level,"
         " rating = rating + excluded.rating, kills = kills + excluded.kills,"
         " games = games + 1, gold = excluded.gold, iron = excluded.iron"},
        {&Statements::report_week,
         "INSERT INTO weekly (week, sn, rating, kills, games) VALUES (?1, ?2, ?3, ?4, 1)"
         " ON CONFLICT (week, sn) DO UPDATE SET rating = rating + excluded.rating,"
         " kills = kills + excluded.kills, games = games + 1"},
        {&Statements::standing,
         "SELECT a.name, w.rating, w.kills, w.games, a.level FROM weekly w"
         " JOIN accounts a ON a.sn = w.sn WHERE w.week = ?1 AND w.sn = ?2"},
        {&Statements::index_of,
         "SELECT (SELECT COUNT(*) FROM weekly WHERE week = ?1 AND rating > ?2)"
         " + (SELECT COUNT(*) FROM weekly WHERE week = ?1 AND rating = ?2 AND sn < ?3)"},
        {&Statements::rows,
         "SELECT a.name, w.rating, w.kills, w.games, a.level FROM weekly w"
         " JOIN accounts a ON a.sn = w.sn WHERE w.week = ?1"
         " ORDER BY w.rating DESC, w.sn LIMIT ?2"},
        // The rows just above a standing, nearest first, in two index ranges: the same
        // rating with a lower SN, then the higher ratings.
        {&Statements::above_same,
         "SELECT a.name, w.rating, w.kills, w.games, a.level FROM weekly w"
         " JOIN accounts a ON a.sn = w.sn WHERE w.week = ?1 AND w.rating = ?2 AND w.sn < ?3"
         " ORDER BY w.sn DESC LIMIT ?4"},
        {&Statements::above_higher,
         "SELECT a.name, w.rating, w.kills, w.games, a.level FROM weekly w"
         " JOIN accounts a ON a.sn = w.sn WHERE w.week = ?1 AND w.rating > ?2"
         " ORDER BY w.rating, w.sn DESC LIMIT ?3"},
        {&Statements::claim, "INSERT OR IGNORE INTO rewards (week, sn) VALUES (?1, ?2)"},
        {&Statements::coupon, "INSERT OR IGNORE INTO coupons (sn) VALUES (?1)"},
        {&Statements::retire_saves, "UPDATE saves SET state = 2 WHERE sn = ?1 AND state = 0"},
        {&Statements::code_taken, "SELECT 1 FROM saves WHERE code = ?1"},
        {&Statements::insert_save,
         "INSERT INTO saves (code, sn, lv, iron, gold, trophy_point, skin_index, pstr, phea, pman,"
         " pluk, wstr, whea, wman, wluk)"
         " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)"},
        {&Statements::find_save,
         "SELECT sn, lv, iron, gold, trophy_point, skin_index, pstr, phea, pman, pluk, wstr, whea,"
         " wman, wluk FROM saves WHERE code = ?1 AND state = 0"},
        {&Statements::spend_save, "UPDATE saves SET state = 1 WHERE code = ?1"},
    };
};

// The tiers must stay in rising order, as the first that reaches the rank wins: rank 5 gets 700
// and 200, rank 6 gets 500 and 100, and rank 51 passes them all.
Reward reward_for_rank(std::int32_t rank) {
    struct Tier {
        std::int32_t last_rank;
        std::int32_t exp;
        std::int32_t gold;
    };
    static constexpr Tier kTiers[] = {
        {1, 1000, 300},
        {5, 700, 200},
        {10, 500, 100},
        {50, 300, 50},
    };
    for (const auto& t : kTiers) {
        if (rank <= t.last_rank)
            return Reward{rank, t.exp, t.gold};
    }
    return Reward{rank, 100, 20};
}

CodeSource random_device_codes() {
    return [] {
        static std::random_device device;
        return std::uniform_int_distribution<std::int32_t>(kMinDeviceCode, kMaxDeviceCode)(device);
    };
}

std::unique_ptr<RankStore> RankStore::open(const std::string& path) {
    // From here on a throw destroys the store, and its destructor closes the connection.
    std::unique_ptr<RankStore> store(new RankStore());
    const int rc = sqlite3_open_v2(path.c_str(), &store->db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        throw StoreError(
            fmt::format("cannot open {}: {}", path,
                        store->db_ != nullptr ? sqlite3_errmsg(store->db_) : sqlite3_errstr(rc)));
    }
    sqlite3_busy_timeout(store->db_, 2000);
    auto pragma = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(store->db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            throw StoreError(
                fmt::format("{} is not a usable database: {}", path, sqlite3_errmsg(store->db_)));
        }
        // The block below ends the Query, which resets the statement, before the statement is
        // finalized; the other order would touch freed memory.
        std::string first;
        {
            Query q(store->db_, stmt);
            if (q.next())
                first = q.text(0);
        }
        sqlite3_finalize(stmt);
        return first;
    };
    // Read every page before anything is written: a damaged file is never written over.
    if (auto verdict = pragma("PRAGMA integrity_check"); verdict != "ok")
        throw StoreError(fmt::format("{} failed its integrity check: {}", path, verdict));
    // SQLite reports 0 for a file whose version was never set, such as a new one.
    const std::string version = pragma("PRAGMA user_version");
    if (version != "0" && version != std::to_string(kSchemaVersion))
        throw StoreError(
            fmt::format("{} has schema version {}, not {}", path, version, kSchemaVersion));
    if (auto mode = pragma("PRAGMA journal_mode = WAL"); mode != "wal")
        throw StoreError(fmt::format("{} cannot use a write-ahead log (mode {})", path, mode));
    // With the write-ahead log, NORMAL keeps every commit atomic; a killed process loses
    // nothing that was committed.
    pragma("PRAGMA synchronous = NORMAL");
    char* message = nullptr;
    // Tables and version number appear together or not at all.
    const std::string setup = fmt::format("BEGIN IMMEDIATE; {} PRAGMA user_version = {}; COMMIT;",
                                          kSchema, kSchemaVersion);
    if (sqlite3_exec(store->db_, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        throw StoreError(fmt::format("cannot set up {}: {}", path, why));
    }
    // Preparing needs the tables to exist, so it comes after the setup.
    store->prepare_all();
    return store;
}

// Statements go first, since sqlite3_close refuses a connection that still has some. Finalizing a
// null slot does nothing, so preparation may have stopped halfway.
RankStore::~RankStore() {
    if (st_) {
        for (const auto& e : Statements::kAll)
            sqlite3_finalize((*st_).*e.slot);
    }
    if (db_ != nullptr)
        sqlite3_close(db_);
}

void RankStore::prepare_all() {
    st_ = std::make_unique<Statements>();
    for (const auto& e : Statements::kAll) {
        if (sqlite3_prepare_v3(db_, e.sql, -1, SQLITE_PREPARE_PERSISTENT, &((*st_).*e.slot),
                               nullptr) != SQLITE_OK) {
            fail(e.sql);
        }
    }
}

void RankStore::fail(const char* what) {
    throw StoreError(fmt::format("{}: {}", what, sqlite3_errmsg(db_)));
}

// If BEGIN fails, the constructor throws and the destructor does not run. SQLite does not nest
// BEGIN, so a store can have one transaction open at a time.
RankStore::Transaction::Transaction(RankStore& store, bool write) : store_(store), write_(write) {
    Query(store_.db_, write ? store_.st_->begin_write : store_.st_->begin_read).run();
}

RankStore::Transaction::~Transaction() {
    if (!open_)
        return;
    // Stepped directly, as Query throws on an error, and a throw from a destructor ends the
    // program.
    sqlite3_step(store_.st_->rollback);
    sqlite3_reset(store_.st_->rollback);
}

void RankStore::Transaction::commit() {
    if (write_ && store_.commit_delay_.count() > 0)
        std::this_thread::sleep_for(store_.commit_delay_);
    Query(store_.db_, store_.st_->commit).run();
    // Reached only if COMMIT succeeded; if it threw, the destructor still rolls back.
    open_ = false;
}

bool RankStore::banned(std::int32_t sn) {
    Query q(db_, st_->banned);
    return q.bind(sn).next();
}

std::int32_t RankStore::issue_sn() {
    Query(db_, st_->new_account).run();
    // sn is the rowid, so this is the new SN. The value belongs to the connection and must be read
    // before another insert.
    return to_i32(sqlite3_last_insert_rowid(db_), "the next SN");
}

std::int32_t RankStore::save_user(std::int32_t sn, const Character& character,
                                  const CodeSource& codes) {
    // Comes before the insert, or the new row, also in state 0, would be retired too. If a later
    // step throws, a rollback makes the old code valid again.
    Query(db_, st_->retire_saves).bind(sn).run();
    for (int attempt = 0; attempt < kCodeAttempts; ++attempt) {
        const std::int32_t code = codes();
        if (code < kMinDeviceCode || code > kMaxDeviceCode)
            throw StoreError(fmt::format("device code {} has not 6 to 8 digits", code));
        // Finds saves in every state, so a spent code counts as taken.
        if (Query(db_, st_->code_taken).bind(code).next())
            continue;
        Query insert(db_, st_->insert_save);
        insert.bind(code).bind(sn);
        // The values go in by position, so kCharacterFields must follow the column order of
        // insert_save, lv to wluk; load_user relies on the same order.
        for (const auto& f : kCharacterFields)
            insert.bind(character.*f.member);
        insert.run();
        return code;
    }
    throw StoreError(fmt::format("no unused device code in {} draws", kCodeAttempts));
}

std::optional<LoadedSave> RankStore::load_user(std::int32_t code) {
    LoadedSave save;
    {
        Query q(db_, st_->find_save);
        // An unknown, a loaded and a replaced code look alike here: no row in state 0.
        if (!q.bind(code).next())
            return std::nullopt;
        save.sn = to_i32(q.i64(0), "a saved SN");
        int col = 1;
        for (const auto& f : kCharacterFields)
            save.character.*f.member = to_i32(q.i64(col++), f.key);
    }
    Query(db_, st_->spend_save).bind(code).run();
    return save;
}

// Rating and kills are added to the totals, while name, level, gold and iron are overwritten. Both
// statements belong in one transaction, or the totals and the week could disagree.
void RankStore::report(const MatchReport& r, std::int32_t week) {
    Query(db_, st_->report_account)
        .bind(r.sn)
        .bind(r.name)
        .bind(r.level)
        .bind(r.rating)
        .bind(r.kills)
        .bind(r.gold)
        .bind(r.iron)
        .run();
    Query(db_, st_->report_week).bind(week).bind(r.sn).bind(r.rating).bind(r.kills).run();
}

// The index counts the rows with a higher rating plus those with the same rating and a lower SN:
// with ratings 50 (SN 3), 40 (SN 2) and 40 (SN 7), SN 7 has 1 + 1 rows above it and index 2.
std::optional<Standing> RankStore::standing(std::int32_t sn, std::int32_t week) {
    Standing s;
    {
        Query q(db_, st_->standing);
        if (!q.bind(week).bind(sn).next())
            return std::nullopt;
        s.row = RankRow{q.text(0), q.i64(1), q.i64(2), q.i64(3), q.i64(4)};
    }
    Query q(db_, st_->index_of);
    q.bind(week).bind(s.row.rating).bind(sn);
    if (!q.next())
        fail("the place in the week");
    s.index = q.i64(0);
    return s;
}

namespace {

// Appends, which near_list uses to join two queries. The SELECT must give name, rating, kills,
// games and level in that order.
void read_rows(Query& q, std::vector<RankRow>& out) {
    while (q.next())
        out.push_back(RankRow{q.text(0), q.i64(1), q.i64(2), q.i64(3), q.i64(4)});
}

}  // namespace

void RankStore::rows(std::int32_t week, std::int64_t limit, RankList& out) {
    Query q(db_, st_->rows);
    q.bind(week).bind(limit);
    read_rows(q, out.rows);
}

std::int64_t RankStore::my_index(std::int32_t sn, std::int32_t week) {
    auto s = standing(sn, week);
    return s ? s->index : -1;
}

RankList RankStore::top_list(std::int32_t sn, std::int32_t week, std::int64_t rows_wanted) {
    RankList list;
    list.own = standing(sn, week);
    // SQLite takes a negative limit as no limit, so a negative request becomes 0.
    rows(week, std::max<std::int64_t>(rows_wanted, 0), list);
    return list;
}

RankList RankStore::near_list(std::int32_t sn, std::int32_t week) {
    RankList list;
    list.own = standing(sn, week);
    // Index 3 still gets indices 9 down to 0, the player's own row among them. A week with fewer
    // than ten rows gives a shorter list.
    if (!list.own || list.own->index <= kNearRows) {
        rows(week, kNearRows, list);
        std::reverse(list.rows.begin(), list.rows.end());
        return list;
    }
    // More than ten rows lie above: the ten nearest are found from the standing itself.
    {
        // Ties lie nearest, so they come first. At index 20 with three lower SNs on the same
        // rating, these are indices 19 to 17, and above_higher adds 10 - 3 = 7 more, 16 to 10.
        Query q(db_, st_->above_same);
        q.bind(week).bind(list.own->row.rating).bind(sn).bind(kNearRows);
        read_rows(q, list.rows);
    }
    Query q(db_, st_->above_higher);
    q.bind(week)
        .bind(list.own->row.rating)
        .bind(kNearRows - static_cast<std::int64_t>(list.rows.size()));
    read_rows(q, list.rows);
    return list;
}

std::optional<Reward> RankStore::claim_reward(std::int32_t sn, std::int32_t week) {
    if (week <= 0)
        return std::nullopt;
    const auto held = standing(sn, week - 1);
    if (!held)
        return std::nullopt;
    // Comes after the standing, so an unranked SN leaves no claim behind. Week and SN are the
    // primary key: in week 5 the first claim stores week 4, and a second is ignored and changes no
    // row.
    Query(db_, st_->claim).bind(week - 1).bind(sn).run();
    if (sqlite3_changes(db_) == 0)
        return std::nullopt;
    return reward_for_rank(saturate_i32(held->index + 1));
}

// The SN is the primary key, so a repeat insert is ignored and sqlite3_changes, which must be read
// before another statement runs, gives 0.
bool RankStore::redeem_coupon(std::int32_t sn) {
    Query(db_, st_->coupon).bind(sn).run();
    return sqlite3_changes(db_) == 1;
}

}  // namespace rank_server
