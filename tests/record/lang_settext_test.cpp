#include <gtest/gtest.h>

#include <string>

#include "engine/app.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "record/language_mgr.hpp"
#include "record/language_settext.hpp"

namespace {

using engine::SystemLanguage;

class LangSettext : public ::testing::Test {
  protected:
    void SetUp() override { engine::testing::reset_engine(); }
    void TearDown() override { engine::testing::reset_engine(); }

    // A label as a scene builder makes it: the text widget, then the localiser, whose number
    // is filled in after the component was added.
    static engine::Text* make_label(int index, std::string_view before = "placeholder") {
        engine::Object* object = engine::create_object("Label");
        auto* text = object->add_component<engine::Text>();
        text->set_text(before);
        object->add_component<record::LanguaageSettext>()->index = index;
        return text;
    }
};

TEST_F(LangSettext, FillsTheLabelOnceWhenItStarts) {
    engine::create_object("Lang")->add_component<record::LanguageMgr>();
    engine::app().set_system_language(SystemLanguage::korean);
    engine::Text* label = make_label(155);
    EXPECT_EQ(label->text(), "placeholder");  // nothing before the start pass

    engine::testing::step_frames(1);
    EXPECT_EQ(label->text(), "서버 선택");

    // Neither a language change nor later frames redraw it.
    engine::app().set_system_language(SystemLanguage::english);
    engine::testing::step_frames(3);
    EXPECT_EQ(label->text(), "서버 선택");
    // A label that starts after the change uses the new language.
    engine::Text* later = make_label(155);
    engine::testing::step_frames(1);
    EXPECT_EQ(later->text(), "Select Server");
}

TEST_F(LangSettext, ShowsTheDeviceTextsAndFallbacks) {
    struct Case {
        SystemLanguage device;
        int index;
        std::string text;
    };
    const Case cases[] = {
        {SystemLanguage::japanese, 0, "ゲームスタート"},
        {SystemLanguage::other, 255, "Hard\nHit"},
        {SystemLanguage::english, 26, ""},
        {SystemLanguage::english, 503, " "},
        {SystemLanguage::korean, -1, " "},
        {SystemLanguage::japanese, 9999, "1"},
    };
    for (const auto& c : cases) {
        engine::testing::reset_engine();
        engine::app().set_system_language(c.device);
        // No LanguageMgr in this scene: the label must still read its text.
        engine::Text* label = make_label(c.index);
        engine::testing::step_frames(1);
        EXPECT_EQ(label->text(), c.text) << static_cast<int>(c.device) << " " << c.index;
    }
}

TEST_F(LangSettext, LabelWithoutTextWidgetIsLeftAlone) {
    engine::Object* object = engine::create_object("Bare");
    object->add_component<record::LanguaageSettext>()->index = 3;
    engine::testing::step_frames(2);
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_warning,
                                      "LanguaageSettext: no text on Bare"),
              1u);
}

}  // namespace
