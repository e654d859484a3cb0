// The character sheet as a scene component on the real secure store: the death penalty's
// writes and its save, level-up and point spending with their reports to the battle server,
// the totals drawn and sent, and the progress reset.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "record/save_data_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "session/frame_sink.hpp"
#include "session/packet_sender.hpp"

namespace {

// Keeps a copy of what each save made durable, so a test can see what a crash right after
// the save would have left behind.
class RecordingStore final : public engine::PreferenceStore {
  public:
    std::map<std::string, Value, std::less<>> durable;

  protected:
    bool persist(const std::map<std::string, Value, std::less<>>& values, std::string&) override {
        durable = values;
        return true;
    }
};

class SheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::runtime().reset();
        auto store = std::make_unique<RecordingStore>();
        store_ = store.get();
        engine::set_prefs(std::move(store));
        CPacketSender::network_manager().reset();
    }
    void TearDown() override {
        engine::runtime().reset();
        engine::set_prefs(nullptr);
        engine::settings().clear();
    }

    // A sheet with six stat texts and a point text, woken like the scene wakes it.
    SaveDataMgr* make_sheet() {
        engine::Object* obj = engine::create_object("sheet");
        engine::runtime().begin_deferred_wake();
        auto* sheet = obj->add_component<SaveDataMgr>();
        for (int i = 0; i < 6; ++i) {
            engine::Object* t = engine::create_object("stat text");
            sheet->StateText.emplace_back(t->add_component<engine::Text>());
        }
        sheet->PointText = engine::create_object("points")->add_component<engine::Text>();
        engine::runtime().end_deferred_wake();
        return sheet;
    }

    RecordingStore* store_ = nullptr;
};

std::int32_t stored(std::string_view key, std::int32_t fallback = -999) {
    return SecurityPlayerPrefs::GetInt(key, fallback);
}

}  // namespace

TEST_F(SheetTest, DeathPenaltyTable) {
    struct Case {
        std::int32_t level;
        std::int32_t kept;
    };
    // 5 -> 4 and 25 -> 22: halves to even; 15 -> 14: the float product is 13.5 exactly.
    const Case cases[] = {{2, 2},   {3, 3},   {4, 4},   {5, 4},   {6, 5},   {10, 9}, {15, 14},
                          {16, 14}, {20, 18}, {25, 22}, {35, 32}, {50, 45}, {99, 89}};
    for (const auto& c : cases) {
        SecurityPlayerPrefs::DeleteAll();
        ASSERT_TRUE(SaveDataSc::SetInt(StoredKey::LV, c.level));
        SaveDataSc::SetInt(StoredKey::EXP, 77);
        SaveDataSc::SetInt(StoredKey::STR, 9);
        SaveDataSc::SetInt(StoredKey::LUK, 4);
        SaveDataSc::SetInt(StoredKey::POINT, 3);
        SecurityPlayerPrefs::SetInt(StoredKey::dead, 1);
        auto saves = store_->save_count();

        SaveDataMgr* sheet = make_sheet();
        sheet->StatecClear();

        EXPECT_EQ(stored(StoredKey::LV), c.kept) << c.level;
        EXPECT_EQ(stored(StoredKey::POINT), c.kept - 1) << c.level;
        EXPECT_EQ(stored(StoredKey::EXP), 0);
        for (std::string_view stat : sheet::kStatNames)
            EXPECT_EQ(stored(stat), 1) << stat;
        EXPECT_EQ(stored(StoredKey::dead), 0);
        EXPECT_EQ(store_->save_count(), saves + 1);
        // Everything, the cleared flag included, is in the save: a crash right after it
        // cannot apply the penalty again.
        EXPECT_EQ(store_->durable, store_->values()) << c.level;
        engine::runtime().reset();
    }
}

TEST_F(SheetTest, DeathPenaltyAtLevelOneOnlyClearsExperienceAndTheFlag) {
    SaveDataSc::SetInt(StoredKey::EXP, 40);
    SaveDataSc::SetInt(StoredKey::STR, 6);
    SaveDataSc::SetInt(StoredKey::POINT, 2);
    SecurityPlayerPrefs::SetInt(StoredKey::dead, 1);
    auto saves = store_->save_count();
    make_sheet()->StatecClear();
    EXPECT_EQ(stored(StoredKey::EXP), 0);
    EXPECT_EQ(stored(StoredKey::dead), 0);
    EXPECT_EQ(stored(StoredKey::STR), 6);
    EXPECT_EQ(stored(StoredKey::POINT), 2);
    EXPECT_EQ(store_->save_count(), saves) << "no save at level 1";
}

TEST_F(SheetTest, LoadsDrawsAndTotals) {
    SecurityPlayerPrefs::SetString(StoredKey::ID, "Ann");
    SaveDataSc::SetInt(StoredKey::LV, 7);
    SaveDataSc::SetInt(StoredKey::Equipskin, 13);
    SaveDataSc::SetInt(StoredKey::STR, 10);
    SaveDataSc::SetInt(StoredKey::HEA, 5);
    SaveDataSc::SetInt(StoredKey::PSTR, 4);
    SaveDataSc::SetInt(StoredKey::WSTR, 2);
    SaveDataSc::SetInt(StoredKey::PHEA, 7);
    SaveDataSc::SetInt(StoredKey::WHEA, 1);
    SaveDataSc::SetInt(StoredKey::POINT, 3);
    // Trophies 1 and 18 (STR) and 3 (HEA).
    SaveDataSc::SetInt(StoredKey::TrophyPoint, (1 << 2) | (1 << 19) | (1 << 4));

    SaveDataMgr* sheet = make_sheet();
    EXPECT_EQ(SaveDataMgr::current.get(), sheet);
    EXPECT_EQ(sheet->GetName(), "Ann");
    EXPECT_EQ(sheet->GetLevel(), 7);
    EXPECT_EQ(sheet->StateText[0]->text(), "10 <color=green>+5</color>");  // 2 trophies + 12 / 4
    EXPECT_EQ(sheet->StateText[3]->text(), "5 <color=green>+3</color>");   // 1 trophy + 11 / 4
    EXPECT_EQ(sheet->StateText[1]->text(), "1 <color=green>+0</color>");
    EXPECT_EQ(sheet->PointText->text(), "3");

    sheet->SendState();
    // STR: 2 + nearest(nearest(5) * 1.5 = 7.5 -> 8) + 1 + 3 = 14; HEA: nearest(1.3 * 5 = 6.5
    // -> 6) + 1 + 2 = 9; MAN and LUK: nearest(0.9) = 1.
    const std::array<std::int32_t, 6> expected = {14, 0, 0, 9, 1, 1};
    EXPECT_EQ(sheet->m_TotalState, expected);
    EXPECT_EQ(sheet->GetState(StateID::HEA), 9);
}

TEST_F(SheetTest, ASecondSheetComplainsAndLeavesTheFirst) {
    SaveDataMgr* first = make_sheet();
    engine::journal().clear();
    SaveDataMgr* second = make_sheet();
    EXPECT_EQ(SaveDataMgr::current.get(), first);
    EXPECT_TRUE(
        engine::journal().contains(engine::JournalKind::log_error, "Not Single SaveDataMgr"));
    EXPECT_EQ(second->PointText->text(), "0") << "the duplicate still loads and draws";
}

TEST_F(SheetTest, ResetKeepsTheRatingAndSaves) {
    SaveDataSc::SetInt(StoredKey::LV, 30);
    SaveDataSc::SetInt(StoredKey::Iron, 500);
    SaveDataSc::SetInt(StoredKey::TrophyPoint, 5);
    SaveDataSc::SetInt(StoredKey::WLUK, 3);
    SaveDataSc::SetInt(StoredKey::Rating, 1234);
    auto saves = store_->save_count();
    make_sheet()->UserReset();
    for (const auto& key : StoredKey::kResetKeys)
        EXPECT_EQ(stored(key.name), key.start) << key.name;
    EXPECT_EQ(stored(StoredKey::Rating), 1234);
    EXPECT_EQ(store_->save_count(), saves + 1);
}

TEST_F(SheetTest, LevelUpAndSpendingPointsReportToTheBattleServer) {
    FrameSink sink;
    ASSERT_NE(sink.connect_manager(), nullptr);
    SaveDataSc::SetInt(StoredKey::POINT, 2);
    SaveDataSc::SetInt(StoredKey::HEA, 3);
    SaveDataMgr* sheet = make_sheet();

    auto saves = store_->save_count();
    sheet->SetStateUp("HEA");
    EXPECT_EQ(stored(StoredKey::HEA), 4);
    EXPECT_EQ(stored(StoredKey::POINT), 1);
    EXPECT_EQ(store_->save_count(), saves + 1);
    auto frame = sink.next_frame();
    ASSERT_TRUE(frame);
    // STATE_CHANGE_REQ with the six totals: STR 1, HEA nearest(0.5 * 4) = 2.
    const std::vector<std::uint8_t> state = {0x1A, 0x00, 0x15, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0,    0,    2,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(*frame, state);

    // Names outside the six, and no point left, change nothing and send nothing.
    sheet->SetStateUp("hea");
    sheet->SetStateUp("POINT");
    sheet->SetStateUp("STR");  // spends the last point
    ASSERT_TRUE(sink.next_frame());
    saves = store_->save_count();
    sheet->SetStateUp("STR");
    EXPECT_EQ(store_->save_count(), saves);
    EXPECT_EQ(stored(StoredKey::STR), 2);

    sheet->LevelUp(8);
    EXPECT_EQ(sheet->m_Level, 8);
    EXPECT_EQ(stored(StoredKey::LV), 8);
    EXPECT_EQ(stored(StoredKey::POINT), 1);
    EXPECT_EQ(sheet->PointText->text(), "1");
    auto level = sink.next_frame();
    ASSERT_TRUE(level);
    const std::vector<std::uint8_t> level_up = {0x06, 0x00, 0x32, 0x10, 0x08, 0x00, 0x00, 0x00};
    EXPECT_EQ(*level, level_up);
    EXPECT_TRUE(sink.quiet());

    // Spending on INT raises the stored base but no total.
    sheet->SetStateUp("INT");
    EXPECT_EQ(stored(StoredKey::INT), 2);
    EXPECT_EQ(sheet->GetState(StateID::INT), 0);
}
