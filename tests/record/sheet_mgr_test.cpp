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
#include "protocol/frame_sink.hpp"
#include "protocol/packet_sender.hpp"
#include "record/save_data_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "support/durable_store.hpp"

namespace {

using RecordingStore = test_support::DurableStore;

// Gives each test an empty store, a fresh runtime and no network manager. `store_` only observes
// the store, which the engine owns, and is used to count saves and compare saved with current
// contents.
class SheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::runtime().reset();
        // The raw pointer must be taken before the move, since `store` is empty afterwards. It
        // stays usable only while this store is installed.
        auto store = std::make_unique<RecordingStore>();
        store_ = store.get();
        engine::set_prefs(std::move(store));
        protocol::CPacketSender::network_manager().reset();
    }
    void TearDown() override {
        // The runtime goes first, while the store is still installed, so anything that reads or
        // writes preferences during its teardown still finds one.
        engine::runtime().reset();
        engine::set_prefs(nullptr);
        engine::settings().clear();
    }

    // A sheet with six stat texts and a point text, woken like the scene wakes it.
    record::SaveDataMgr* make_sheet() {
        engine::Object* obj = engine::create_object("sheet");
        // Without the deferral the component would wake inside `add_component`, before its texts
        // are attached. Waking loads and draws the sheet, so `StateText` and `PointText` have to
        // be filled first.
        engine::runtime().begin_deferred_wake();
        auto* sheet = obj->add_component<record::SaveDataMgr>();
        // The texts follow the stat order: slot 0 shows STR and slot 3 shows HEA.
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

// The fallback -999 is a value no test stores, so a key that was never written can't pass for a 0
// or a 1.
std::int32_t stored(std::string_view key, std::int32_t fallback = -999) {
    return record::SecurityPlayerPrefs::GetInt(key, fallback);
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
        // The cases share one store, so the previous case's entries and checksum are dropped
        // before new values are set.
        record::SecurityPlayerPrefs::DeleteAll();
        // A guarded write returns false when it is refused. The level is asserted because the rest
        // of the case would mean nothing without it.
        ASSERT_TRUE(record::SaveDataSc::SetInt(record::StoredKey::LV, c.level));
        record::SaveDataSc::SetInt(record::StoredKey::EXP, 77);
        record::SaveDataSc::SetInt(record::StoredKey::STR, 9);
        record::SaveDataSc::SetInt(record::StoredKey::LUK, 4);
        record::SaveDataSc::SetInt(record::StoredKey::POINT, 3);
        record::SecurityPlayerPrefs::SetInt(record::StoredKey::dead, 1);
        // Counted after the setup and before the sheet wakes, so the single extra save expected
        // below also shows that waking saves nothing.
        auto saves = store_->save_count();

        record::SaveDataMgr* sheet = make_sheet();
        sheet->StatecClear();

        EXPECT_EQ(stored(record::StoredKey::LV), c.kept) << c.level;
        // The old 3 points are replaced, not added to: level 50 drops to 45 and leaves 44 points,
        // one for each level above the first.
        EXPECT_EQ(stored(record::StoredKey::POINT), c.kept - 1) << c.level;
        EXPECT_EQ(stored(record::StoredKey::EXP), 0);
        // All six stats must be present as 1, including the four that this setup never stored.
        for (std::string_view stat : record::kStatNames)
            EXPECT_EQ(stored(stat), 1) << stat;
        EXPECT_EQ(stored(record::StoredKey::dead), 0);
        EXPECT_EQ(store_->save_count(), saves + 1);
        // Everything, the cleared flag included, is in the save: a crash right after it
        // cannot apply the penalty again.
        EXPECT_EQ(store_->durable, store_->values()) << c.level;
        // Removes the sheet so that the next case's sheet becomes `current` instead of a
        // duplicate.
        engine::runtime().reset();
    }
}

// No level is stored, so it reads as its default 1. The stats and points keep their values, and
// the cleared experience and flag stay unsaved until some later save.
TEST_F(SheetTest, DeathPenaltyAtLevelOneOnlyClearsExperienceAndTheFlag) {
    record::SaveDataSc::SetInt(record::StoredKey::EXP, 40);
    record::SaveDataSc::SetInt(record::StoredKey::STR, 6);
    record::SaveDataSc::SetInt(record::StoredKey::POINT, 2);
    record::SecurityPlayerPrefs::SetInt(record::StoredKey::dead, 1);
    auto saves = store_->save_count();
    make_sheet()->StatecClear();
    EXPECT_EQ(stored(record::StoredKey::EXP), 0);
    EXPECT_EQ(stored(record::StoredKey::dead), 0);
    EXPECT_EQ(stored(record::StoredKey::STR), 6);
    EXPECT_EQ(stored(record::StoredKey::POINT), 2);
    EXPECT_EQ(store_->save_count(), saves) << "no save at level 1";
}

TEST_F(SheetTest, LoadsDrawsAndTotals) {
    record::SecurityPlayerPrefs::SetString(record::StoredKey::ID, "Ann");
    record::SaveDataSc::SetInt(record::StoredKey::LV, 7);
    record::SaveDataSc::SetInt(record::StoredKey::Equipskin, 13);
    record::SaveDataSc::SetInt(record::StoredKey::STR, 10);
    record::SaveDataSc::SetInt(record::StoredKey::HEA, 5);
    record::SaveDataSc::SetInt(record::StoredKey::PSTR, 4);
    record::SaveDataSc::SetInt(record::StoredKey::WSTR, 2);
    record::SaveDataSc::SetInt(record::StoredKey::PHEA, 7);
    record::SaveDataSc::SetInt(record::StoredKey::WHEA, 1);
    record::SaveDataSc::SetInt(record::StoredKey::POINT, 3);
    // Trophies 1 and 18 (STR) and 3 (HEA).
    record::SaveDataSc::SetInt(record::StoredKey::TrophyPoint, (1 << 2) | (1 << 19) | (1 << 4));

    // Everything is stored before the sheet is made, because the sheet reads its values when it
    // wakes.
    record::SaveDataMgr* sheet = make_sheet();
    EXPECT_EQ(record::SaveDataMgr::current.get(), sheet);
    EXPECT_EQ(sheet->GetName(), "Ann");
    EXPECT_EQ(sheet->GetLevel(), 7);
    // The green number holds only trophies and points: (4 + 4 * 2) / 4 = 3, plus 2 trophies, is 5.
    // The skin's multiplier and STR's fixed 1 appear only in the totals, so base plus green number
    // isn't the total.
    EXPECT_EQ(sheet->StateText[0]->text(), "10 <color=green>+5</color>");  // 2 trophies + 12 / 4
    EXPECT_EQ(sheet->StateText[3]->text(), "5 <color=green>+3</color>");   // 1 trophy + 11 / 4
    EXPECT_EQ(sheet->StateText[1]->text(), "1 <color=green>+0</color>");
    EXPECT_EQ(sheet->PointText->text(), "3");

    // The test sets up no connection, so this also shows that the totals are computed whether or
    // not they can be sent.
    sheet->SendState();
    // STR: 2 + nearest(nearest(5) * 1.5 = 7.5 -> 8) + 1 + 3 = 14; HEA: nearest(1.3 * 5 = 6.5
    // -> 6) + 1 + 2 = 9; MAN and LUK: nearest(0.9) = 1.
    const std::array<std::int32_t, 6> expected = {14, 0, 0, 9, 1, 1};
    EXPECT_EQ(sheet->m_TotalState, expected);
    EXPECT_EQ(sheet->GetState(record::StateID::HEA), 9);
}

TEST_F(SheetTest, ASecondSheetComplainsAndLeavesTheFirst) {
    record::SaveDataMgr* first = make_sheet();
    // Clearing the journal here ties the error found below to the second sheet's wake.
    engine::journal().clear();
    record::SaveDataMgr* second = make_sheet();
    EXPECT_EQ(record::SaveDataMgr::current.get(), first);
    EXPECT_TRUE(
        engine::journal().contains(engine::JournalKind::log_error, "Not Single SaveDataMgr"));
    EXPECT_EQ(second->PointText->text(), "0") << "the duplicate still loads and draws";
}

// The check walks the reset table itself, so a key added there is covered without a change here.
// Rating isn't in that table and keeps its 1234.
TEST_F(SheetTest, ResetKeepsTheRatingAndSaves) {
    record::SaveDataSc::SetInt(record::StoredKey::LV, 30);
    record::SaveDataSc::SetInt(record::StoredKey::Iron, 500);
    record::SaveDataSc::SetInt(record::StoredKey::TrophyPoint, 5);
    record::SaveDataSc::SetInt(record::StoredKey::WLUK, 3);
    record::SaveDataSc::SetInt(record::StoredKey::Rating, 1234);
    auto saves = store_->save_count();
    make_sheet()->UserReset();
    for (const auto& key : record::StoredKey::kResetKeys)
        EXPECT_EQ(stored(key.name), key.start) << key.name;
    EXPECT_EQ(stored(record::StoredKey::Rating), 1234);
    EXPECT_EQ(store_->save_count(), saves + 1);
}

TEST_F(SheetTest, LevelUpAndSpendingPointsReportToTheBattleServer) {
    FrameSink sink;
    // The sink is connected before any points are spent, so the first frame it receives is the
    // report of the first `SetStateUp`.
    ASSERT_NE(sink.connect_manager(), nullptr);
    record::SaveDataSc::SetInt(record::StoredKey::POINT, 2);
    record::SaveDataSc::SetInt(record::StoredKey::HEA, 3);
    record::SaveDataMgr* sheet = make_sheet();

    auto saves = store_->save_count();
    // One call moves a single point from POINT to the stat, saves once, and then sends the new
    // totals: HEA goes from 3 to 4 and POINT from 2 to 1.
    sheet->SetStateUp("HEA");
    EXPECT_EQ(stored(record::StoredKey::HEA), 4);
    EXPECT_EQ(stored(record::StoredKey::POINT), 1);
    EXPECT_EQ(store_->save_count(), saves + 1);
    auto frame = sink.next_frame();
    ASSERT_TRUE(frame);
    // STATE_CHANGE_REQ with the six totals: STR 1, HEA nearest(0.5 * 4) = 2.
    const std::vector<std::uint8_t> state = {0x1A, 0x00, 0x15, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0,    0,    2,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The first two bytes are a little-endian length that leaves itself out: 26 for a frame of 28
    // bytes. After the 4-byte header come six int32 totals, so HEA, at index 3, starts at byte 4 +
    // 3 * 4 = 16.
    EXPECT_EQ(*frame, state);

    // Names outside the six, and no point left, change nothing and send nothing.
    sheet->SetStateUp("hea");
    sheet->SetStateUp("POINT");
    sheet->SetStateUp("STR");  // spends the last point
    // Only one frame may be waiting. Had either rejected name sent something, this would take that
    // frame and the level check below would meet a leftover state frame.
    ASSERT_TRUE(sink.next_frame());
    saves = store_->save_count();
    sheet->SetStateUp("STR");
    EXPECT_EQ(store_->save_count(), saves);
    // STR was never stored, so it started from its default 1. The one paid raise makes it 2, and
    // the call without a point leaves it there.
    EXPECT_EQ(stored(record::StoredKey::STR), 2);

    // The level is set to the argument, not counted up, and one point is added: POINT goes from 0
    // to 1.
    sheet->LevelUp(8);
    EXPECT_EQ(sheet->m_Level, 8);
    EXPECT_EQ(stored(record::StoredKey::LV), 8);
    EXPECT_EQ(stored(record::StoredKey::POINT), 1);
    EXPECT_EQ(sheet->PointText->text(), "1");
    auto level = sink.next_frame();
    ASSERT_TRUE(level);
    const std::vector<std::uint8_t> level_up = {0x06, 0x00, 0x32, 0x10, 0x08, 0x00, 0x00, 0x00};
    EXPECT_EQ(*level, level_up);
    // A level-up sends its own frame and no totals, since neither the bases nor the bonuses have
    // changed.
    EXPECT_TRUE(sink.quiet());

    // Spending on INT raises the stored base but no total.
    sheet->SetStateUp("INT");
    EXPECT_EQ(stored(record::StoredKey::INT), 2);
    EXPECT_EQ(sheet->GetState(record::StateID::INT), 0);
}
