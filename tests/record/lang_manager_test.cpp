/*
 * Checks how a message number becomes text in the device language, and which language manager
 * counts as the current one. Lookups are static: a test sets the language on the engine's app and
 * then asks for a message, with or without a manager in the scene. The current handle is filled
 * when a manager is added while it is empty, and it reads empty once that manager's object is
 * destroyed. App, journal and objects are engine-wide, so the fixture resets the engine before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/app.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "record/language_mgr.hpp"

namespace {

using engine::SystemLanguage;

class LangManager : public ::testing::Test {
  protected:
    void SetUp() override { engine::testing::reset_engine(); }
    void TearDown() override { engine::testing::reset_engine(); }

    // Each call creates an object of its own, so two calls give two rival managers. The component
    // has already woken on return: the tests read the current handle without stepping a frame.
    static record::LanguageMgr* make_manager(std::string_view name) {
        return engine::create_object(name)->add_component<record::LanguageMgr>();
    }
};

TEST_F(LangManager, DeviceLanguagePicksTheTableOtherLanguagesReadEnglish) {
    struct Case {
        SystemLanguage device;
        int index;
        std::string text;
    };
    // The empty texts at 10 and 436 are real English entries, unlike the fallback for numbers
    // outside the table, which is a space in English and Korean and "1" in Japanese. 503 is the
    // first number past the end.
    const Case cases[] = {
        {SystemLanguage::korean, 0, "게임 시작"},
        {SystemLanguage::japanese, 0, "ゲームスタート"},
        {SystemLanguage::english, 0, "Game Start"},
        {SystemLanguage::other, 0, "Game Start"},  // e.g. a French device
        {SystemLanguage::korean, 10, "위"},
        {SystemLanguage::japanese, 10, "位"},
        {SystemLanguage::english, 10, ""},
        {SystemLanguage::other, 436, ""},
        {SystemLanguage::english, 503, " "},
        {SystemLanguage::english, -1, " "},
        {SystemLanguage::other, -1, " "},
        {SystemLanguage::korean, 503, " "},
        {SystemLanguage::korean, -1, " "},
        {SystemLanguage::japanese, 503, "1"},
        {SystemLanguage::japanese, -1, "1"},
    };
    // The same answers with a manager in the scene and with none alive: a lookup needs no
    // instance, so a caller that runs before the manager wakes cannot crash.
    for (bool with_manager : {false, true}) {
        engine::testing::reset_engine();
        if (with_manager) {
            ASSERT_NE(make_manager("Lang"), nullptr);
        }
        EXPECT_EQ(static_cast<bool>(record::LanguageMgr::current), with_manager);
        for (const auto& c : cases) {
            engine::app().set_system_language(c.device);
            // The device language comes back unchanged, even for other; the switch to English
            // happens only when the table is chosen.
            EXPECT_EQ(record::LanguageMgr::GetMyLanguage(), c.device);
            EXPECT_EQ(record::LanguageMgr::GetMsg(c.index), c.text)
                << "device " << static_cast<int>(c.device) << " message " << c.index
                << (with_manager ? " with" : " without") << " a manager";
        }
    }
}

TEST_F(LangManager, EveryLookupReadsTheDeviceLanguageAgain) {
    make_manager("Lang");
    engine::app().set_system_language(SystemLanguage::english);
    // One manager lives through all three lookups, so a language remembered when it woke would
    // give "Level Up!" each time.
    const std::string before = record::LanguageMgr::GetMsg(398);
    engine::app().set_system_language(SystemLanguage::korean);
    const std::string after = record::LanguageMgr::GetMsg(398);
    engine::app().set_system_language(SystemLanguage::japanese);
    const std::string third = record::LanguageMgr::GetMsg(398);
    EXPECT_EQ(before, "Level Up!");
    EXPECT_EQ(after, "레벨 업!");
    EXPECT_EQ(third, "レベルアップ！");
}

TEST_F(LangManager, SecondManagerLogsAndLeavesTheFirstCurrent) {
    record::LanguageMgr* first = make_manager("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(record::LanguageMgr::current.get(), first);
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_error, "not Single LanguageMgr"),
              0u);

    record::LanguageMgr* second = make_manager("Second");
    ASSERT_NE(second, nullptr);
    // The newcomer is created and keeps its component, but it only logs; it does not replace the
    // first.
    EXPECT_EQ(record::LanguageMgr::current.get(), first);
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_error, "not Single LanguageMgr"),
              1u);

    // Once the first is gone the handle reads empty at once, and the next manager to wake
    // takes over without a complaint.
    engine::destroy(first->object());
    // Read before any frame is stepped, so the handle may not wait for a later clean-up. The
    // second manager is still alive here, yet it does not move up: only waking fills the handle.
    EXPECT_FALSE(record::LanguageMgr::current);
    engine::testing::step_frames(1);
    record::LanguageMgr* third = make_manager("Third");
    EXPECT_EQ(record::LanguageMgr::current.get(), third);
    // Still the one error from the second manager, since the journal count runs on through the
    // test.
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_error, "not Single LanguageMgr"),
              1u);
}

TEST_F(LangManager, TableChoiceCoversEveryDeviceLanguage) {
    EXPECT_EQ(record::LanguageMgr::TableFor(SystemLanguage::korean),
              record::MessageLanguage::Korean);
    EXPECT_EQ(record::LanguageMgr::TableFor(SystemLanguage::japanese),
              record::MessageLanguage::Japanese);
    EXPECT_EQ(record::LanguageMgr::TableFor(SystemLanguage::english),
              record::MessageLanguage::English);
    // The one device language without a table of its own shares the English one.
    EXPECT_EQ(record::LanguageMgr::TableFor(SystemLanguage::other),
              record::MessageLanguage::English);
}

}  // namespace
