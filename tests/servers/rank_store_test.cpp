// The rank server's database: accounts and serial numbers, the weekly ranking and its lists,
// device-code saves, the weekly reward, coupons, bans, transactions and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "rank_fixture.hpp"
#include "servers/rank/store.hpp"

namespace rs = rank_server;

namespace {

// Reports land in this week unless a test names another; the reward test also asks about the week
// before it and the weeks after it.
constexpr std::int32_t kWeek = 5;

class RankStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { store = rs::RankStore::open(db); }

    void report(std::int32_t sn, const std::string& name, std::int32_t rating,
                std::int32_t kills = 1, std::int32_t week = kWeek) {
        // A report counts only once commit() has run. If tx went out of scope before that, the
        // report would be dropped.
        rs::RankStore::Transaction tx(*store, true);
        store->report(rs::MatchReport{sn, name, rating, kills, 9, 10, 20}, week);
        tx.commit();
    }

    // Players p0 (best) to p<n-1>, SNs 1 to n, each with one report.
    void rank_players(int n) {
        // One transaction covers all n reports. Ratings fall by one per player, so no two tie: p0
        // has 1000 and, with n = 60, p59 has 941.
        rs::RankStore::Transaction tx(*store, true);
        for (int i = 0; i < n; ++i)
            store->report(rs::MatchReport{i + 1, "p" + std::to_string(i), 1000 - i, 1, 1, 0, 0},
                          kWeek);
        tx.commit();
    }

    // Runs f in a transaction of its own and returns its result by value. If f throws, commit() is
    // not reached and the changes are dropped. Tests pass true for calls that change the file,
    // load_user() among them, since loading spends the code.
    template <class F>
    auto in_tx(bool write, F&& f) {
        rs::RankStore::Transaction tx(*store, write);
        auto result = f();
        tx.commit();
        return result;
    }

    // The order of these three members matters: db is built from dir, and destruction runs
    // backwards, so the store is closed before its folder is removed.
    rank_tests::TempDir dir;
    std::string db = dir.file("rank.sqlite");
    std::unique_ptr<rs::RankStore> store;
};

std::vector<std::string> names(const std::vector<rs::RankRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.name);
    return out;
}

}  // namespace

TEST_F(RankStoreTest, IssuesPositiveSerialNumbersNeverTwice) {
    const auto a = in_tx(true, [&] { return store->issue_sn(); });
    const auto b = in_tx(true, [&] { return store->issue_sn(); });
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    // A report from an SN issued elsewhere creates that account; the next new one lies past it.
    report(5000, "elsewhere", 10);
    // SN 5000 came in through a report and was not issued here. A counter that ignored it would
    // reach 5000 one day and give two players the same number.
    const auto c = in_tx(true, [&] { return store->issue_sn(); });
    EXPECT_GT(c, 5000);
}

TEST_F(RankStoreTest, ReportsAddUpAndOrderTheWeek) {
    report(1, "ann", 100, 2);
    report(2, "bob", 300, 1);
    report(3, "cid", 100, 5);
    report(1, "ann2", 150, 4);            // ann: 250 in two games, renamed
    // With 999, dan would lead the list if the weeks were mixed.
    report(4, "dan", 999, 9, kWeek + 1);  // another week

    struct Case {
        std::int32_t sn;
        std::int64_t index;
    };
    // bob 300, ann 250, cid 100; dan has no match this week, SN 0 is nobody.
    for (const auto& c : {Case{2, 0}, Case{1, 1}, Case{3, 2}, Case{4, -1}, Case{0, -1}})
        EXPECT_EQ(in_tx(false, [&] { return store->my_index(c.sn, kWeek); }), c.index) << c.sn;

    const auto top = in_tx(false, [&] { return store->top_list(1, kWeek, 20); });
    ASSERT_TRUE(top.own);
    EXPECT_EQ(top.own->index, 1);
    // The ratings 100 + 150 and the kills 2 + 4 add up over two games, and the newer name wins.
    // The last field stays 9 instead of growing to 18, although both reports carried a 9.
    EXPECT_EQ(top.own->row, (rs::RankRow{"ann2", 250, 6, 2, 9}));
    EXPECT_EQ(names(top.rows), (std::vector<std::string>{"bob", "ann2", "cid"}));

    // Equal ratings: the lower SN first.
    report(5, "eve", 100, 0);
    // Eve ties with cid at 100. SN 3 comes before SN 5, so cid keeps index 2 and eve gets 3.
    EXPECT_EQ(in_tx(false, [&] { return store->my_index(5, kWeek); }), 3);
    EXPECT_EQ(in_tx(false, [&] { return store->my_index(3, kWeek); }), 2);

    // SN 99 has no report, so there is no own row, but the list is still filled, up to the limit
    // of 2.
    const auto capped = in_tx(false, [&] { return store->top_list(99, kWeek, 2); });
    EXPECT_FALSE(capped.own);
    EXPECT_EQ(names(capped.rows), (std::vector<std::string>{"bob", "ann2"}));
}

TEST_F(RankStoreTest, NearListHoldsTheRowsTheClientNumbersAsTheirRanks) {
    rank_players(60);  // p<i> holds rank i + 1
    struct Case {
        std::int32_t sn;         // p<sn-1>
        std::int64_t own_index;  // -1: not ranked
        std::vector<int> ranks;  // ranks of the rows, in order
    };
    // Around the switch at index 10: SN 11 has index 10, so its rows start at rank 10 and include
    // its own last place but one step, rank 11, not at all; SN 12 has index 11 and its rows run
    // from rank 11 to 2.
    const Case cases[] = {
        {41, 40, {40, 39, 38, 37, 36, 35, 34, 33, 32, 31}},
        {4, 3, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {12, 11, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}},
        {11, 10, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {999, -1, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        const auto list = in_tx(false, [&] { return store->near_list(c.sn, kWeek); });
        // The assertion stops the test here, because the numbering below depends on whether there
        // is an own row.
        ASSERT_EQ(list.own.has_value(), c.own_index >= 0) << c.sn;
        // The client's numbering: own row at index m shows m + 1; rows from r = m when m > 10,
        // else 10, counting down.
        const std::int64_t m = list.own ? list.own->index : 0;
        EXPECT_EQ(m, std::max<std::int64_t>(c.own_index, 0)) << c.sn;
        // For SN 41, m is 40 and the rows count down from 40, just above the player's own rank 41.
        // For SN 4, m is 3, so they start at 10 and pass the player's own row on the way to 1.
        std::int64_t r = m > 10 ? m : 10;
        std::vector<int> shown;
        for (const auto& row : list.rows) {
            EXPECT_EQ(row.name, "p" + std::to_string(r - 1)) << "row numbered " << r;
            shown.push_back(static_cast<int>(r--));
        }
        EXPECT_EQ(shown, c.ranks) << c.sn;
    }
}

TEST_F(RankStoreTest, DeviceCodesLoadTheSaveOnceAndAreNeverReissued) {
    const rs::Character ch{12, 500, 30, 5, 3, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto code =
        in_tx(true, [&] { return store->save_user(7, ch, rs::random_device_codes()); });
    EXPECT_GE(code, 100000);
    EXPECT_LE(code, 99999999);
    // Comparing the whole LoadedSave checks that the SN and each field of the character come back
    // unchanged.
    EXPECT_EQ(in_tx(true, [&] { return store->load_user(code); }), (rs::LoadedSave{7, ch}));
    EXPECT_FALSE(in_tx(true, [&] { return store->load_user(code); })) << "spent";

    // A newer save of the same SN replaces the older code.
    const auto first =
        in_tx(true, [&] { return store->save_user(8, ch, rs::random_device_codes()); });
    rs::Character later = ch;
    later.lv = 30;
    const auto second =
        in_tx(true, [&] { return store->save_user(8, later, rs::random_device_codes()); });
    EXPECT_FALSE(in_tx(true, [&] { return store->load_user(first); }));
    EXPECT_EQ(in_tx(true, [&] { return store->load_user(second); }), (rs::LoadedSave{8, later}));

    // A drawn code that was ever issued (live or spent) is drawn again.
    std::vector<std::int32_t> draws = {code, second, 424242};
    std::size_t next = 0;
    // The first two draws are codes issued above, so the save has to go on to the third. The
    // modulo keeps the index in range if more draws are made.
    const rs::CodeSource scripted = [&] { return draws[next++ % draws.size()]; };
    EXPECT_EQ(in_tx(true, [&] { return store->save_user(9, ch, scripted); }), 424242);
}

TEST_F(RankStoreTest, RandomDeviceCodesHaveSixToEightDigitsAndNoSequence) {
    std::vector<std::int32_t> codes;
    for (int i = 0; i < 40; ++i)
        codes.push_back(
            in_tx(true, [&] { return store->save_user(i + 1, {}, rs::random_device_codes()); }));
    EXPECT_EQ(std::set<std::int32_t>(codes.begin(), codes.end()).size(), codes.size());
    // Random codes may be neighbours by chance, so a single step of one is tolerated, while a
    // counter would produce 39 of them.
    int steps_of_one = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto digits = std::to_string(codes[i]).size();
        EXPECT_TRUE(digits >= 6 && digits <= 8) << codes[i];
        if (i > 0 && codes[i] - codes[i - 1] == 1)
            ++steps_of_one;
    }
    EXPECT_LT(steps_of_one, 2) << "codes must not follow each other";
}

TEST_F(RankStoreTest, AFailedSaveLeavesTheEarlierCodeWorking) {
    const auto code =
        in_tx(true, [&] { return store->save_user(7, {}, rs::random_device_codes()); });
    // This source offers nothing but a taken code, so save_user() must give up with an error
    // instead of drawing forever.
    const rs::CodeSource always_taken = [&] { return code; };
    {
        // The macro catches the exception, and tx then ends without a commit. SN 7 is the code's
        // own owner, so a replacement left half done would cost it the earlier code.
        rs::RankStore::Transaction tx(*store, true);
        EXPECT_THROW(store->save_user(7, {}, always_taken), rs::StoreError);
    }
    // One below the smallest six-digit number, 100000.
    const rs::CodeSource too_short = [] { return 99999; };
    {
        rs::RankStore::Transaction tx(*store, true);
        EXPECT_THROW(store->save_user(7, {}, too_short), rs::StoreError);
    }
    EXPECT_TRUE(in_tx(true, [&] { return store->load_user(code); })) << "rolled back whole";
}

TEST_F(RankStoreTest, RewardPaysLastWeeksRankOncePerWeek) {
    report(1, "top", 500);
    report(2, "second", 400);
    // A claim made in a given week pays for the week before it, so the reports in week 5 are
    // claimed in week 6.
    auto claim = [&](std::int32_t sn, std::int32_t week) {
        return in_tx(true, [&] { return store->claim_reward(sn, week); });
    };
    EXPECT_FALSE(claim(1, kWeek)) << "the week is not over";
    EXPECT_EQ(claim(1, kWeek + 1), rs::reward_for_rank(1));
    EXPECT_FALSE(claim(1, kWeek + 1)) << "once per week";
    EXPECT_EQ(claim(2, kWeek + 1), rs::reward_for_rank(2)) << "each SN claims its own";
    EXPECT_FALSE(claim(3, kWeek + 1)) << "not ranked";
    EXPECT_FALSE(claim(1, kWeek + 2)) << "no match in the week before";
    // This match falls in week 7 and is claimed in week 8, which shows that the claim made in week
    // 6 does not block later ones.
    report(1, "top", 10, 1, kWeek + 2);
    EXPECT_EQ(claim(1, kWeek + 3), rs::reward_for_rank(1)) << "again the next week";
    EXPECT_FALSE(claim(1, 0)) << "no week before the first";
}

TEST(RankReward, TiersByRank) {
    struct Case {
        std::int32_t rank, exp, gold;
    };
    // The cases sit on both sides of each tier's edge: 1, 2 to 5, 6 to 10, 11 to 50, and 51
    // upwards. The largest 32-bit rank still gets the last tier.
    for (const auto& c : {Case{1, 1000, 300}, Case{2, 700, 200}, Case{5, 700, 200},
                          Case{6, 500, 100}, Case{10, 500, 100}, Case{11, 300, 50},
                          Case{50, 300, 50}, Case{51, 100, 20}, Case{2147483647, 100, 20}}) {
        EXPECT_EQ(rs::reward_for_rank(c.rank), (rs::Reward{c.rank, c.exp, c.gold})) << c.rank;
    }
}

TEST_F(RankStoreTest, CouponOncePerSn) {
    auto redeem = [&](std::int32_t sn) {
        return in_tx(true, [&] { return store->redeem_coupon(sn); });
    };
    EXPECT_TRUE(redeem(3));
    EXPECT_FALSE(redeem(3));
    EXPECT_TRUE(redeem(4));
}

TEST_F(RankStoreTest, BansComeFromTheFile) {
    // The row is added while the store already has the file open, so a list of bans copied at
    // open() would miss it.
    rank_tests::sql(db, "INSERT INTO bans (sn) VALUES (13)");
    EXPECT_TRUE(in_tx(false, [&] { return store->banned(13); }));
    EXPECT_FALSE(in_tx(false, [&] { return store->banned(14); }));
}

TEST_F(RankStoreTest, UncommittedRequestsLeaveNothingAndCommittedOnesSurviveAReopen) {
    {
        rs::RankStore::Transaction tx(*store, true);
        store->report(rs::MatchReport{1, "lost", 100, 1, 1, 0, 0}, kWeek);
    }
    report(2, "kept", 50);
    // The old store is closed before the new one opens, so the answers below come from the file.
    // Had "lost" survived with its 100 points, "kept" would be at index 1 instead of 0.
    store.reset();
    store = rs::RankStore::open(db);
    EXPECT_EQ(in_tx(false, [&] { return store->my_index(1, kWeek); }), -1);
    EXPECT_EQ(in_tx(false, [&] { return store->my_index(2, kWeek); }), 0);
}

TEST(RankStoreFile, RefusesDamagedFilesAndLeavesThemAlone) {
    rank_tests::TempDir dir;
    const std::string truncated = dir.file("truncated.sqlite");
    {
        auto store = rs::RankStore::open(truncated);
        rs::RankStore::Transaction tx(*store, true);
        // The names alone take 3000 * 60 = 180000 bytes, so cutting the file in half removes
        // stored data. The inner scope closes the store before the cut.
        for (int i = 1; i <= 3000; ++i)
            store->report(rs::MatchReport{i, std::string(60, 'n'), i, 1, 1, 0, 0}, 1);
        tx.commit();
    }
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 2);
    const std::string garbage = dir.file("garbage.sqlite");
    {
        std::ofstream out(garbage, std::ios::binary);
        out << std::string(8192, 'G');
    }
    for (const auto& path : {truncated, garbage}) {
        std::ifstream before_in(path, std::ios::binary);
        // The whole file is read as bytes before and after the attempt, so even a repair that kept
        // the size would show.
        const std::string before{std::istreambuf_iterator<char>(before_in), {}};
        EXPECT_THROW(rs::RankStore::open(path), rs::StoreError) << path;
        std::ifstream after_in(path, std::ios::binary);
        const std::string after{std::istreambuf_iterator<char>(after_in), {}};
        EXPECT_EQ(before, after) << path << " was written to";
    }
}
