#pragma once
// The rank server's state in one SQLite file: accounts by SN, the weekly table, the weekly
// rewards claimed, device-code saves, coupons redeemed and banned SNs. Every statement is
// prepared once when the file is opened; every request runs in one transaction, so that a
// process killed in the middle of a request leaves the file with either the old or the new
// state (write-ahead log).
//
// Banning an account in the file: INSERT INTO bans (sn) VALUES (<sn>);

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "servers/rank/protocol.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace rank_server {

// A database fault; the request it happened in is rolled back.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The weekly reward by the rank held at the end of a week.
Reward reward_for_rank(std::int32_t rank);

// Device codes: random 6 to 8 digit numbers.
inline constexpr std::int32_t kMinDeviceCode = 100000;
inline constexpr std::int32_t kMaxDeviceCode = 99999999;
using CodeSource = std::function<std::int32_t()>;
// Codes from the system's random source (never a sequence, never a seeded engine).
CodeSource random_device_codes();

class RankStore {
  public:
    // Opens or creates the file and checks its integrity first: a file that fails the check
    // is left untouched and StoreError says why.
    static std::unique_ptr<RankStore> open(const std::string& path);
    ~RankStore();
    RankStore(const RankStore&) = delete;
    RankStore& operator=(const RankStore&) = delete;

    // One request's transaction: rolled back unless committed.
    class Transaction {
      public:
        Transaction(RankStore& store, bool write);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

      private:
        RankStore& store_;
        bool write_;
        bool open_ = true;
    };

    // Crash tests: how long a write transaction waits before its commit.
    void set_commit_delay(std::chrono::milliseconds delay) { commit_delay_ = delay; }

    // The operations below run inside a Transaction of the caller.
    bool banned(std::int32_t sn);
    // A new account; its SN is positive and never issued before.
    std::int32_t issue_sn();
    // Stores the character under a fresh code (unique among every code ever issued); the
    // SN's earlier code stops working.
    std::int32_t save_user(std::int32_t sn, const Character& character, const CodeSource& codes);
    // The save behind a code, once: the code stops working when it has been loaded.
    std::optional<LoadedSave> load_user(std::int32_t code);
    // Adds one match to the account (created for an SN it does not know yet) and to the week.
    void report(const MatchReport& report, std::int32_t week);
    // The player's 0-based place in the week, -1 when not ranked.
    std::int64_t my_index(std::int32_t sn, std::int32_t week);
    // The player's row and the week's top rows (at most `rows`).
    RankList top_list(std::int32_t sn, std::int32_t week, std::int64_t rows);
    // The player's row and the ten rows above it, nearest first: with the player at index m
    // above 10, indices m-1 down to m-10; otherwise (or when not ranked) indices 9 down to 0,
    // the numbering the client gives them.
    RankList near_list(std::int32_t sn, std::int32_t week);
    // The reward for the player's rank at the end of the week before `week`, once per SN and
    // week; empty when not ranked then or already claimed.
    std::optional<Reward> claim_reward(std::int32_t sn, std::int32_t week);
    // True the first time for an SN.
    bool redeem_coupon(std::int32_t sn);

  private:
    RankStore() = default;
    void prepare_all();
    std::optional<Standing> standing(std::int32_t sn, std::int32_t week);
    void rows(std::int32_t week, std::int64_t limit, RankList& out);
    [[noreturn]] void fail(const char* what);

    sqlite3* db_ = nullptr;
    struct Statements;
    std::unique_ptr<Statements> st_;
    std::chrono::milliseconds commit_delay_{0};
};

}  // namespace rank_server
