// The chat bubble and name label of a player character, the HUD's chat input, how the
// dispatcher finds them, and the scene's chat controls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/chat.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "protocol/packet_sender.hpp"
#include "scenes/battle_parts.hpp"
#include "world/hud_fixture.hpp"
#include "world/ranking.hpp"

namespace {

using engine::testing::step_seconds;

// A line the word filter masks.
const std::string kRude = "hi \xEB\xB3\x91\xEC\x8B\xA0";

// SetID with a team other than 1 or 2 must leave exactly this value on a label that no earlier
// call has recoloured, so the colour cases compare against it.
constexpr engine::Color kTemplateColour{0.2f, 0.8f, 0.2f, 1.0f};

// A player character carrying a bubble and a name label in the template's colour.
struct Character {
    world::NetworkObj* unit = nullptr;
    battle::Chatting* chat = nullptr;
    engine::Text* label = nullptr;
    engine::Text* bubble = nullptr;

    // The root must already carry its NetworkObj, because the last line looks it up and would
    // otherwise leave unit null. The template colour is set here by hand, after the label has been
    // built, so a test can tell a label that SetID recoloured from one it left alone.
    explicit Character(engine::Object& root) {
        chat = battle::add_player_chat(root);
        label = chat->IDText.get();
        bubble = chat->MsgText.get();
        label->set_color(kTemplateColour);
        unit = root.get_component<world::NetworkObj>();
    }
    // Reads the text object's own active flag, so a hidden parent would not make the bubble count
    // as hidden.
    bool bubble_shown() const { return bubble->object().active_self(); }
    bool label_shown() const { return label->object().active_self(); }
};

engine::Object* remote_player(const char* name) {
    engine::Object* o = engine::create_object(name);
    o->add_component<world::NetworkObj>()->ObjType = 1;
    return o;
}

class ChatTest : public ::testing::Test {
  protected:
    void SetUp() override { hud_test::fresh_engine(); }
};

TEST_F(ChatTest, TheCharacterPiecesStartHiddenAboveTheCharacter) {
    Character c(*remote_player("Rival"));
    EXPECT_FALSE(c.bubble_shown());
    EXPECT_FALSE(c.label_shown());
    EXPECT_EQ(&c.label->transform().parent()->object(), &c.chat->object());
    // Local heights must rise from 2 through the label to the bubble, so the two texts do not
    // share one spot above the character.
    EXPECT_GT(c.bubble->transform().local_position().y, c.label->transform().local_position().y);
    EXPECT_GT(c.label->transform().local_position().y, 2.0f);
}

TEST_F(ChatTest, ANewLineReplacesTheOldAndTheBubbleHidesSevenSecondsAfterTheLatest) {
    Character c(*remote_player("Rival"));
    c.chat->SetMsg("one");
    EXPECT_TRUE(c.bubble_shown());
    EXPECT_EQ(c.bubble->text(), "one");
    step_seconds(5.0f);
    // Sent 5 s in, while the first line's hide is still 2 s away. The next step of 6.9 s runs past
    // that moment, so a hide call left over from "one" would close the bubble early and fail the
    // check after it.
    c.chat->SetMsg("two");
    EXPECT_EQ(c.bubble->text(), "two");
    step_seconds(6.9f);  // 11.9 s after the first line
    EXPECT_TRUE(c.bubble_shown());
    EXPECT_EQ(c.bubble->text(), "two");
    // This brings the clock to 12.1 s, just past the 12 s at which the second line's own 7 s end.
    step_seconds(0.2f);
    EXPECT_FALSE(c.bubble_shown());
    // Hidden for good: no call left from the first line shows or hides it again.
    EXPECT_FALSE(c.chat->is_invoking("SetDisable"));
    // An empty line is still a line: it opens the bubble again with no text and does not act as a
    // request to hide it.
    c.chat->SetMsg("");
    EXPECT_TRUE(c.bubble_shown());
    EXPECT_EQ(c.bubble->text(), "");
}

TEST_F(ChatTest, TheNameLabelTakesTheColourOfTeamsOneAndTwoOnly) {
    constexpr engine::Color red = battle::Chatting::kTeam1Colour;
    constexpr engine::Color blue = battle::Chatting::kTeam2Colour;
    // The teams are passed to SetID one after another on the same label, and the colour is what
    // must remain after the last. That shows a team outside 1 and 2 keeps whatever colour is
    // there: {1, 0} ends red, not back at the template's colour.
    struct Case {
        const char* what;
        std::vector<std::int32_t> teams;
        engine::Color colour;
    };
    const std::vector<Case> cases = {
        {"team 1", {1}, red},
        {"team 2", {2}, blue},
        {"team 3 keeps the template's colour", {3}, kTemplateColour},
        {"team 0 keeps the template's colour", {0}, kTemplateColour},
        {"a negative team keeps the template's colour", {-1}, kTemplateColour},
        {"red, then team 0: stays red", {1, 0}, red},
        {"blue, then team 1: turns red", {2, 1}, red},
        {"red, then team 2: turns blue", {1, 2}, blue},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The engine is not reset between cases, so earlier rivals stay in the scene. Each case
        // checks a label of its own, which starts in the template's colour.
        Character c(*remote_player("Rival"));
        for (std::size_t i = 0; i < k.teams.size(); ++i)
            c.chat->SetID("Name" + std::to_string(i), k.teams[i]);
        EXPECT_TRUE(c.label_shown());
        // Each call uses a new name, so the text proves that the last call took effect even where
        // the colour stays: for {1, 0} the label must read "Name1".
        EXPECT_EQ(c.label->text(), "Name" + std::to_string(k.teams.size() - 1));
        EXPECT_EQ(c.label->color(), k.colour);
        // The label is not the bubble: it stays after the bubble's time.
        step_seconds(8.0f);
        EXPECT_TRUE(c.label_shown());
        EXPECT_FALSE(c.bubble_shown());
    }
}

TEST_F(ChatTest, PiecesMissingFromTheTemplateAreSkipped) {
    engine::Object* o = remote_player("Bare");
    // Added on its own, the component has neither IDText nor MsgText. Both calls must get past the
    // missing texts, and the 7.5 s step goes beyond the bubble's 7 s, so a hide call scheduled
    // without a bubble would have run by then.
    auto* chat = o->add_component<battle::Chatting>();
    chat->SetMsg("x");
    chat->SetID("y", 1);
    step_seconds(7.5f);
    EXPECT_FALSE(chat->is_invoking("SetDisable"));
}

TEST_F(ChatTest, TheOwnLineShowsAsTypedAndTheFieldEmpties) {
    // If the filter left this line unchanged, the later comparison with the typed text could not
    // tell a masked bubble from an unmasked one.
    ASSERT_NE(protocol::CPacketSender::CheckList(kRude), kRude);
    hud_test::LocalPlayer me;
    Character own(me.player->object());
    Character rival(*remote_player("Rival"));
    engine::Object* hud = engine::create_object("HUD");
    auto* send = hud->add_component<battle::ChatMsgSend>();
    auto* field =
        engine::create_object("Input", &hud->transform())->add_component<engine::InputField>();
    send->inputText = field;

    field->set_text(kRude);
    // The field's own text as the argument: the line is still whole when it is shown.
    send->MsgSend(field->text());
    EXPECT_EQ(own.bubble->text(), kRude);
    EXPECT_TRUE(own.bubble_shown());
    EXPECT_FALSE(rival.bubble_shown());
    EXPECT_EQ(field->text(), "");

    // An empty submission shows an empty bubble for its 7 s.
    step_seconds(3.0f);
    // Submitted 3 s after the first line, whose hide would fall 4 s into the next step. The bubble
    // must outlast it and close 10 s after the first line, between the checks at 9.9 s and 10.1 s.
    send->MsgSend("");
    EXPECT_EQ(own.bubble->text(), "");
    step_seconds(6.9f);
    EXPECT_TRUE(own.bubble_shown());
    step_seconds(0.2f);
    EXPECT_FALSE(own.bubble_shown());
}

TEST_F(ChatTest, BeforeTheOwnUnitExistsTheLineIsStillClearedAndNoBubbleShows) {
    // The flags nest: a player is created when there is a registry, and its chat when there is a
    // player. Each of the first three rows stops the search for the own bubble one stage later,
    // and the last completes it but has no input field to empty.
    struct Case {
        const char* what;
        bool registry;
        bool player;
        bool player_chat;
        bool field;
    };
    const std::vector<Case> cases = {
        {"no registry", false, false, false, true},
        {"no local player yet", true, false, false, true},
        {"a local player without a bubble", true, true, false, true},
        {"no input field", true, true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // SetUp runs once for the whole test, so each row needs its own reset. Otherwise a
        // registry or player made for one row would still be there for the next.
        hud_test::fresh_engine();
        Character other(*remote_player("Rival"));
        if (k.registry) {
            auto* registry =
                engine::create_object("BattleManager")->add_component<world::BattleManager>();
            if (k.player) {
                engine::Object* body = engine::create_object("Player");
                auto* player = body->add_component<player::MyPlayer>();
                registry->myPlayer = player;
                if (k.player_chat)
                    battle::add_player_chat(*body);
            }
        }
        auto* send = engine::create_object("HUD")->add_component<battle::ChatMsgSend>();
        engine::InputField* field = nullptr;
        if (k.field) {
            field = engine::create_object("Input")->add_component<engine::InputField>();
            field->set_text("hello");
            // In the row without a field inputText stays unset, and MsgSend must still bring the
            // line to the own bubble.
            send->inputText = field;
        }
        send->MsgSend("hello");
        if (field != nullptr) {
            EXPECT_EQ(field->text(), "");
        }
        EXPECT_FALSE(other.bubble_shown());
        if (k.player_chat) {
            player::MyPlayer* me = player::local_player();
            auto* own = me->get_component<battle::Chatting>();
            EXPECT_EQ(own->MsgText->text(), "hello");
        }
    }
}

TEST_F(ChatTest, TheDispatcherFindsTheBubbleAndLabelOnTheUnit) {
    Character c(*remote_player("Rival"));
    engine::Object* monster = engine::create_object("Goblin");
    auto* plain = monster->add_component<world::NetworkObj>();

    // The lookup starts from the unit component, so Chatting has to sit where get_component on
    // NetworkObj reaches it. A unit without chat, like the goblin, gives null, which a caller must
    // check before using the result.
    battle::Chatting* found = c.unit->get_component<battle::Chatting>();
    ASSERT_EQ(found, c.chat);
    EXPECT_EQ(plain->get_component<battle::Chatting>(), nullptr);
    found->SetMsg("over here");
    found->SetID("Zed", 2);
    EXPECT_EQ(c.bubble->text(), "over here");
    EXPECT_TRUE(c.bubble_shown());
    EXPECT_EQ(c.label->text(), "Zed");
    EXPECT_EQ(c.label->color(), battle::Chatting::kTeam2Colour);

    // Once the unit is gone its chat is gone with it.
    const engine::Ref<battle::Chatting> chat(c.chat);
    // No frame is stepped before the check, so the Ref must read empty as soon as destroy returns.
    // The raw pointers held in c dangle from here on and must not be used again.
    engine::destroy(c.chat->object());
    EXPECT_FALSE(chat);
}

TEST_F(ChatTest, TheSceneSendControlSendsWhatTheFieldHolds) {
    hud_test::LocalPlayer me;
    Character own(me.player->object());
    engine::Object* hud = engine::create_object("HUD");
    hud->add_component<engine::Canvas>();
    {
        // The inner block ends the deferral before the controls are looked up and pressed.
        engine::DeferredWake wait;
        scenes::build_battle_chat_and_ranking(engine::active_scene(), *hud);
    }
    engine::Transform* input_t = hud->transform().find("Chat/ChatInput");
    engine::Transform* send_t = hud->transform().find("Chat/ChatSend");
    ASSERT_NE(input_t, nullptr);
    ASSERT_NE(send_t, nullptr);
    auto* field = input_t->object().get_component<engine::InputField>();
    auto* button = send_t->object().get_component<engine::Button>();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_GT(field->character_limit(), 0);

    field->set_text("follow me");
    // The press carries no text of its own, so the line in the bubble can only have come from the
    // field, which is emptied afterwards.
    button->press();
    EXPECT_EQ(own.bubble->text(), "follow me");
    EXPECT_EQ(field->text(), "");
    // The same builder sets up the ranking panel, so its shared instance must exist as well.
    EXPECT_NE(world::RankManager::current.get(), nullptr);
}

}  // namespace
