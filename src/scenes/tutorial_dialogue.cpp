// The tutorial scenes' dialogue between the player ("Me") and the old man of the refuge:
// the first scene tells of the world above and gives the gift at its seventh line, the
// second of what a player keeps between games. The last tap loads the lobby.

#include <array>

#include "items/tutori_quest.hpp"
#include "scenes/quest_scenes.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_parts.hpp"

namespace scenes {

namespace {

constexpr int kMeMsg = 232;
constexpr int kOldManMsg = 233;
constexpr int kNextMsg = 229;
constexpr int kTalkMsg = 444;

struct Dialogue {
    int first_line;
    int lines;
    bool gift;
};

// The old man speaks first and the two take turns.
Dialogue dialogue_of(int build_index) {
    return build_index == kTutorialScene2 ? Dialogue{246, 6, false} : Dialogue{234, 12, true};
}

}  // namespace

void build_tutorial_dialogue(engine::Scene& scene, engine::Transform& canvas, int build_index) {
    const Dialogue d = dialogue_of(build_index);
    engine::Object* window = add_panel(scene, kDialogueObject, canvas, false);
    auto* talk = scene.create_object("TutoriQuest")->add_component<items::TutoriQuest>();
    talk->Winobj = window;
    talk->IDText = add_ui_text(scene, "IDText", window->transform());
    talk->MsgText = add_ui_text(scene, "MsgText", window->transform());
    for (int i = 0; i < d.lines; ++i) {
        talk->IDTxtArray.push_back(i % 2 == 0 ? kOldManMsg : kMeMsg);
        talk->msgTxtArray.push_back(d.first_line + i);
    }
    if (d.gift) {
        engine::Object* gift = add_panel(scene, kGiftObject, window->transform(), false);
        gift->add_component<engine::Image>()->set_sprite("gold_gift");
        talk->RewardObj = gift;
    }
    bind_click(*add_ui_button(scene, kDialogueNextObject, window->transform(), kNextMsg), *talk,
               [](items::TutoriQuest& t) { t.OnClick(); });
    engine::Button* old_man = add_ui_button(scene, kTutorialTalkObject, canvas, kTalkMsg);
    bind_click(*old_man, *talk, [](items::TutoriQuest& t) { t.ActiveWindow(); });
    click_shows(*old_man, old_man->object(), false);
}

}  // namespace scenes
