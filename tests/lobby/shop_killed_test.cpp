// Purchases on the SQLite store, the process killed with SIGKILL at a random moment: the
// store reopened holds every purchase whole or not at all, so the currencies and what they
// bought still add up and the save checksum still matches.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/prefs_sqlite.hpp"
#include "shop_fixture.hpp"
#include "support/temp_dir.hpp"

namespace lobby_test {
namespace {

constexpr std::int32_t kStartGold = 100000;
constexpr std::int32_t kExchangeSilver = 20;

// The silver the points 0 to `points` - 1 cost together.
std::int64_t points_cost(std::int32_t points) {
    std::int64_t sum = 0;
    for (std::int32_t l = 0; l < points; ++l)
        sum += lobby::BuyStateManager::UpgradePrice(l);
    return sum;
}

// The silver skins 1 to `owned` cost together.
std::int64_t skins_cost(std::int32_t owned) {
    std::int64_t sum = 0;
    for (int skin = 1; skin <= owned; ++skin)
        sum += lobby::SkinManager::indexToPrice(skin);
    return sum;
}

// Exchanges, stat points and skins, bought one after the other until the gold runs out.
[[noreturn]] void shop_until_killed() {
    if (!engine::runtime().load_scene_now(scenes::kLobbyScene))
        ::_exit(3);
    auto* exchange = engine::find_object_of_type<lobby::TransGold>(true);
    auto* points = engine::find_object_of_type<lobby::BuyStateManager>(true);
    auto* skins = engine::find_object_of_type<lobby::SkinManager>(true);
    auto* seller = engine::find_object_of_type<lobby::SkinBuybtn>(true);
    if (exchange == nullptr || points == nullptr || skins == nullptr || seller == nullptr)
        ::_exit(4);
    for (;;) {
        exchange->OnTransClick(0);
        points->OnClickUp(0);
        skins->Selectnum = SecurityPlayerPrefs::GetInt(key::SkinIndex, 0) + 1;
        seller->OnActiveBuy(skins->Selectnum);
        seller->OnBuy();
        if (SecurityPlayerPrefs::GetInt(key::Gold, 0) == 0)
            ::_exit(0);
    }
}

TEST_F(ShopTest, KilledRightAfterAPurchaseTheStoreHoldsAllOfItOrNone) {
    test_support::TempDir dir("shop-killed");
    const std::string file = dir.file("prefs.sqlite3");
    engine::settings().set_override("store.path", file);
    std::mt19937 rng(11);
    int saw_purchases = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        std::filesystem::remove(file);
        std::filesystem::remove(file + "-journal");
        ASSERT_TRUE(engine::use_file_prefs());
        progress(key::Gold, kStartGold);
        SecurityPlayerPrefs::Save();

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            shop_until_killed();
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(5000, 60000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the shopper ended by itself, status " << status;

        ASSERT_TRUE(engine::use_file_prefs());
        const std::int32_t gold_paid = kStartGold - gold();
        const std::int32_t points = stored(key::PSTR, 0);
        const std::int32_t owned = stored(key::SkinIndex, 0);
        EXPECT_EQ(stored(key::Equipskin, 0), owned) << "a skin bought is worn";
        ASSERT_GE(gold_paid, 0);
        saw_purchases += gold_paid > 0 ? 1 : 0;
        EXPECT_EQ(std::int64_t{silver()}, std::int64_t{gold_paid} * kExchangeSilver -
                                              points_cost(points) - skins_cost(owned))
            << gold_paid << " gold paid, " << points << " points, skin " << owned;
        EXPECT_EQ(record::SaveDataSc::CreateCodeData(), stored(key::Checksum, 0));
    }
    EXPECT_GT(saw_purchases, 0) << "no round got past its first purchase";
}

}  // namespace
}  // namespace lobby_test
