#pragma once
// In-battle chat: the HUD's chat input (ChatMsgSend) and the speech bubble and name label a
// player character carries (Chatting).
//
// A line the local player sends goes to the battle server through the word filter, while
// the player's own bubble shows it as typed. Lines and names of every player (the own ones
// included, when the server relays them back) arrive through the battle dispatcher, which
// finds the bubble and label on the unit's object.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace battle {

// The bubble and the name label above a player character.
class Chatting : public engine::Component {
  public:
    // Seconds a bubble stays after the latest line.
    static constexpr float kBubbleSeconds = 7.0f;
    static constexpr engine::Color kTeam1Colour{1.0f, 0.0f, 0.0f, 1.0f};  // red
    static constexpr engine::Color kTeam2Colour{0.0f, 0.0f, 1.0f, 1.0f};  // blue

    // The name label and the speech bubble (the bubble's object shows while a line does).
    engine::Ref<engine::Text> IDText;
    engine::Ref<engine::Text> MsgText;

    // Shows a line in the bubble; a new line replaces the old one and restarts the 7 s.
    void SetMsg(std::string_view Msg);
    // Shows the name label; team 1 colours it red, team 2 blue, any other team keeps the
    // label's colour.
    void SetID(std::string_view ID, std::int32_t Team);
    // Hides the bubble.
    void SetDisable();
};

// The battle HUD's chat input.
class ChatMsgSend : public engine::Component {
  public:
    engine::Ref<engine::InputField> inputText;

    // Sends the line (filtered on its way to the server), shows it unfiltered in the local
    // player's bubble when there is a local player, and empties the input field. Taken by
    // value: the caller may pass the field's own text.
    void MsgSend(std::string _msg);
};

// A leftover text holder that sends nothing; no game code relies on it.
class ChatSender : public engine::Component {
  public:
    std::string MsgBuffer;

    void EditMsgBuffer(std::string_view msg) { MsgBuffer = std::string(msg); }
    void OnSendMsg() {}
};

// The chat pieces of a player character template: a hidden name label "IDText" and a
// hidden bubble "MsgText" above the character, and the Chatting on `player_root` that
// shows them.
Chatting* add_player_chat(engine::Object& player_root);

}  // namespace battle
