// The in-battle ranking panel: its rows, the own line, the standing kept for the result
// screen, the match's rating in the store, the point trophies, the singleton rule and how
// the dispatcher reaches it.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "hud_fixture.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "world/items.hpp"
#include "world/ranking.hpp"

namespace {

// A row whose text sits on a child, built at twice the list's scale.
engine::Template row_template() {
    return engine::Template{
        "Row", [] {
            engine::Object* row = engine::create_object("Row");
            row->transform().set_local_scale({2.0f, 2.0f, 2.0f});
            engine::create_object("Label", &row->transform())->add_component<engine::Text>();
            return row;
        }};
}

struct Panel {
    world::RankManager* manager = nullptr;
    engine::Transform* list = nullptr;
    engine::Text* own = nullptr;

    Panel() {
        engine::Object* o = engine::create_object("RankPanel");
        list = &engine::create_object("Content", &o->transform())->transform();
        own = engine::create_object("MyRank", &o->transform())->add_component<engine::Text>();
        engine::DeferredWake wait;
        manager = o->add_component<world::RankManager>();
        manager->RankTemplate = row_template();
        manager->ContantList = list;
        manager->myRank = own;
    }

    // The texts of the live rows, in order.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (engine::Transform* t : list->children()) {
            if (t->alive())
                out.push_back(t->object().get_component_in_children<engine::Text>(true)->text());
        }
        return out;
    }
};

std::int32_t rating() {
    return record::SecurityPlayerPrefs::GetInt(record::StoredKey::ClashRating, -99);
}

class RankingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hud_test::fresh_engine();
        trophies = world::trophy_award().connect([this](std::int32_t t) { awarded.push_back(t); });
    }

    std::vector<std::int32_t> awarded;
    engine::Connection trophies;
};

TEST_F(RankingTest, OwnLineStandingAndRating) {
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::ClashRating,
                                        777);  // left from an earlier match
    Panel p;
    EXPECT_EQ(rating(), 0);
    EXPECT_EQ(p.manager->currentRank, 0);
    EXPECT_EQ(p.manager->TotalRank, 0);
    EXPECT_EQ(p.manager->Point, 0);
    EXPECT_EQ(p.manager->Kill, 0);

    p.manager->MyRank(3, 12, 120);
    EXPECT_EQ(p.own->text(), "#3/12  My Score 120");
    EXPECT_EQ(p.manager->currentRank, 3);
    EXPECT_EQ(p.manager->TotalRank, 12);
    EXPECT_EQ(p.manager->Point, 120);
    EXPECT_EQ(rating(), 120);

    // The latest report holds, also a lower one.
    p.manager->MyRank(-1, 0, -5);
    EXPECT_EQ(p.own->text(), "#-1/0  My Score -5");
    EXPECT_EQ(p.manager->Point, -5);
    EXPECT_EQ(rating(), -5);
    // Written directly, without a save of the store.
    EXPECT_EQ(engine::journal().count(engine::JournalKind::store_saved), 0u);
}

TEST_F(RankingTest, EachReportAwardsOnlyTheTrophyOfTheHighestThresholdReached) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::vector<std::int32_t> reports;
        std::vector<std::int32_t> trophies;
    };
    const std::vector<Case> cases = {
        {{1000}, {14}},
        {{49}, {}},
        {{50}, {11}},
        {{299}, {11}},
        {{300}, {12}},
        {{499}, {12}},
        {{500}, {13}},
        {{999}, {13}},
        {{kMax}, {14}},
        {{0, -1, kMin}, {}},
        {{49, 50, 300}, {11, 12}},
        // Every report asks; the award itself keeps a trophy from being given twice.
        {{300, 50, 300}, {12, 11, 12}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.reports));
        awarded.clear();
        hud_test::fresh_engine();
        Panel p;
        for (std::int32_t points : k.reports)
            p.manager->MyRank(1, 1, points);
        EXPECT_EQ(awarded, k.trophies);
    }
}

TEST_F(RankingTest, RowsAreRebuiltWholeOnEveryList) {
    Panel p;
    p.manager->AddRank(1, "Ann", 300);
    p.manager->AddRank(2, "Bob {0}", 70);  // a name is text, never a format
    p.manager->AddRank(3, "", -4);
    EXPECT_EQ(p.rows(), (std::vector<std::string>{"#1. Ann 300", "#2. Bob {0} 70", "#3.  -4"}));
    for (engine::Transform* row : p.list->children()) {
        EXPECT_EQ(row->parent(), p.list);
        EXPECT_EQ(row->local_scale(), engine::Vector3(1.0f, 1.0f, 1.0f));
    }

    // A shorter list in the same frame: none of the old rows stays.
    p.manager->ClearRank();
    p.manager->AddRank(1, "Cid", 10);
    EXPECT_EQ(p.rows(), std::vector<std::string>{"#1. Cid 10"});
    engine::testing::step_frames(1);
    EXPECT_EQ(p.list->child_count(), 1u);
    // A second clear in one frame passes over the rows already going.
    p.manager->ClearRank();
    p.manager->ClearRank();
    EXPECT_TRUE(p.rows().empty());
    // A list before any own-rank report is drawn normally.
    EXPECT_EQ(p.manager->Point, 0);
}

TEST_F(RankingTest, WithoutListOrTemplateNoRowIsMade) {
    Panel p;
    p.manager->RankTemplate.reset();
    p.manager->AddRank(1, "Ann", 1);
    p.manager->RankTemplate = row_template();
    p.manager->ContantList.reset();
    p.manager->AddRank(1, "Ann", 1);
    p.manager->ClearRank();
    EXPECT_EQ(p.list->child_count(), 0u);
    EXPECT_EQ(engine::journal().count(engine::JournalKind::instantiated), 0u);
}

TEST_F(RankingTest, ASecondPanelLeavesTheFirstButStillResetsTheRating) {
    Panel first;
    first.manager->MyRank(2, 5, 500);
    ASSERT_EQ(rating(), 500);
    Panel second;
    EXPECT_EQ(rating(), 0);
    EXPECT_EQ(world::RankManager::current.get(), first.manager);
    EXPECT_TRUE(
        engine::journal().contains(engine::JournalKind::log_error, "Not Single RankManager"));
    // The dispatcher's calls go to the first panel.
    world::RankManager::current->MyRank(1, 5, 600);
    EXPECT_EQ(first.manager->Point, 600);
    EXPECT_EQ(second.manager->Point, 0);
}

TEST_F(RankingTest, TheDispatcherReachesTheCurrentPanel) {
    EXPECT_EQ(world::RankManager::current.get(), nullptr);
    Panel p;
    ASSERT_EQ(world::RankManager::current.get(), p.manager);
    world::RankManager& panel = *world::RankManager::current;
    panel.ClearRank();
    panel.AddRank(1, "Ann", 40);
    panel.MyRank(4, 9, 60);
    panel.AddKill();
    panel.AddKill();
    EXPECT_EQ(p.rows(), std::vector<std::string>{"#1. Ann 40"});
    EXPECT_EQ(panel.Point, 60);
    EXPECT_EQ(p.manager->Kill, 2);
    EXPECT_EQ(awarded, std::vector<std::int32_t>{11});

    // The kill counter stops at its largest value instead of wrapping.
    p.manager->Kill = std::numeric_limits<std::int32_t>::max();
    panel.AddKill();
    EXPECT_EQ(p.manager->Kill, std::numeric_limits<std::int32_t>::max());

    // Once the panel is gone there is no panel to reach.
    engine::destroy(p.manager->object());
    EXPECT_EQ(world::RankManager::current.get(), nullptr);
    EXPECT_EQ(awarded, std::vector<std::int32_t>{11});
}

TEST_F(RankingTest, WithoutATrophyAwardConnectedAReportStillCounts) {
    trophies.disconnect();
    Panel p;
    p.manager->MyRank(1, 3, 1000);
    EXPECT_TRUE(awarded.empty());
    EXPECT_EQ(p.manager->currentRank, 1);
    EXPECT_EQ(p.manager->Point, 1000);
    EXPECT_EQ(rating(), 1000);
}

}  // namespace
