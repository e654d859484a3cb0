// Chat as two players see it: a line typed by the local player reaches the battle server
// filtered while the own bubble shows it as typed; lines and names the server relays land in
// the speaker's bubble and label through the dispatcher. A loopback listener stands in for
// the battle server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_fixture.hpp"
#include "battle/chat.hpp"
#include "protocol/packet_sender.hpp"

namespace {

using namespace battle_test;

constexpr std::int32_t kMe = 7;
constexpr std::int32_t kRival = 201;
constexpr std::int32_t kGoblin = 202;

const std::string kRude = "hi \xEB\xB3\x91\xEC\x8B\xA0";

class ChatRelayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
        scene = std::make_unique<BattleScene>();
        scene->registry->playerTemplate = BattleScene::chatting_template("Player");
        engine::Object* hud = engine::create_object("ChatHud");
        field =
            engine::create_object("Input", &hud->transform())->add_component<engine::InputField>();
        {
            engine::DeferredWake wait;
            chat = hud->add_component<battle::ChatMsgSend>();
            chat->inputText = field;
        }
        ASSERT_TRUE(
            pump_until(server.get(), [&] { return !server->received(id::PROGRAM_VER).empty(); }));
        deliver(*scene->session, id::ROOM_CONNECT_OK, Body().i32(kMe));
        deliver(*scene->session, id::USERINFO, unit_info(kMe, 1, 100, 100, 100.0f, 100.0f, -1, 3));
        deliver(*scene->session, id::USERINFO,
                unit_info(kRival, 1, 100, 100, 105.0f, 100.0f, -1, 2));
        deliver(*scene->session, id::USERINFO,
                unit_info(kGoblin, 0, 30, 30, 110.0f, 100.0f, -1, 1));
        ASSERT_NE(chat_of(kMe), nullptr);
        ASSERT_NE(chat_of(kRival), nullptr);
        server->clear();
    }
    battle::Chatting* chat_of(std::int32_t sn) const {
        world::NetworkObj* unit = scene->registry->FindUser(sn);
        return unit != nullptr ? unit->get_component<battle::Chatting>() : nullptr;
    }
    engine::Text* bubble(std::int32_t sn) const { return chat_of(sn)->MsgText.get(); }
    engine::Text* label(std::int32_t sn) const { return chat_of(sn)->IDText.get(); }
    bool bubble_shown(std::int32_t sn) const { return bubble(sn)->object().active_self(); }

    // The chat lines the server has received once they arrive.
    std::vector<std::string> lines_at_server(std::size_t expected) {
        pump_until(server.get(), [&] { return server->received(id::CHAT_MSG).size() >= expected; });
        std::vector<std::string> out;
        for (const Sent& s : server->received(id::CHAT_MSG))
            out.push_back(s.str(0));
        return out;
    }

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<BattleScene> scene;
    battle::ChatMsgSend* chat = nullptr;
    engine::InputField* field = nullptr;
};

TEST_F(ChatRelayTest, TheSenderSeesItsWordsUnmaskedAndTheRoomGetsThemFiltered) {
    const std::string masked = protocol::CPacketSender::CheckList(kRude);
    ASSERT_NE(masked, kRude);
    field->set_text(kRude);
    chat->MsgSend(field->text());
    EXPECT_EQ(bubble(kMe)->text(), kRude);
    EXPECT_TRUE(bubble_shown(kMe));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(lines_at_server(1), std::vector<std::string>{masked});

    // The server relays the line to the room, the sender included: the own bubble now shows
    // the filtered form, and its 7 s start again.
    advance(server.get(), 5.0f);
    deliver(*scene->session, id::CHAT_MSG, Body().i32(kMe).str(masked));
    EXPECT_EQ(bubble(kMe)->text(), masked);
    advance(server.get(), 6.9f);
    EXPECT_TRUE(bubble_shown(kMe));
    advance(server.get(), 0.2f);
    EXPECT_FALSE(bubble_shown(kMe));
    EXPECT_FALSE(bubble_shown(kRival));
}

TEST_F(ChatRelayTest, RelayedLinesAndNamesLandOnTheSpeaker) {
    deliver(*scene->session, id::USERID, Body().i32(kRival).str("Zed").i32(2));
    deliver(*scene->session, id::CHAT_MSG, Body().i32(kRival).str("over here"));
    EXPECT_EQ(label(kRival)->text(), "Zed");
    EXPECT_EQ(label(kRival)->color(), battle::Chatting::kTeam2Colour);
    EXPECT_TRUE(label(kRival)->object().active_self());
    EXPECT_EQ(scene->registry->FindUser(kRival)->objstate->UnitName, "Zed");
    EXPECT_EQ(bubble(kRival)->text(), "over here");
    EXPECT_FALSE(bubble_shown(kMe));

    // A later name for team 0 keeps the colour; a monster has no chat and keeps its name.
    deliver(*scene->session, id::USERID, Body().i32(kRival).str("Zed2").i32(0));
    EXPECT_EQ(label(kRival)->text(), "Zed2");
    EXPECT_EQ(label(kRival)->color(), battle::Chatting::kTeam2Colour);
    const std::string goblin_name = scene->registry->FindUser(kGoblin)->objstate->UnitName;
    deliver(*scene->session, id::USERID, Body().i32(kGoblin).str("Nope").i32(1));
    deliver(*scene->session, id::CHAT_MSG, Body().i32(kGoblin).str("grr"));
    EXPECT_EQ(scene->registry->FindUser(kGoblin)->objstate->UnitName, goblin_name);
}

TEST_F(ChatRelayTest, ALineSentBeforeTheOwnUnitExistsShowsNoBubble) {
    // The own unit goes away (as after a lost room); sending still works.
    scene->registry->DeleteUser(kMe, false);
    ASSERT_EQ(scene->registry->myPlayer.get(), nullptr);
    field->set_text("anyone?");
    chat->MsgSend(field->text());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(lines_at_server(1), std::vector<std::string>{"anyone?"});
    EXPECT_FALSE(bubble_shown(kRival));
}

}  // namespace
