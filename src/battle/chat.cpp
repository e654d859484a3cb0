/*
 * Builds a character's name label and speech bubble, both hidden, and shows them when a name or a
 * line comes in. A shown bubble hides itself through a delayed call that each new line restarts. A
 * line typed by the local player goes to the packet sender first and then straight into the own
 * bubble, without waiting for the server.
 */
#include "battle/chat.hpp"

#include "engine/runtime.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"
#include "world/battle_manager.hpp"
#include "world/network_obj.hpp"

namespace battle {

namespace {

constexpr const char* kDisableCall = "SetDisable";

// Heights above a character's feet of its name label and of its bubble.
constexpr float kLabelHeight = 2.6f;
constexpr float kBubbleHeight = 3.2f;

Chatting* chat_of(world::NetworkObj& unit) {
    return unit.get_component<Chatting>();
}

engine::Text* add_hidden_text(engine::Object& parent, std::string_view name, float height) {
    engine::Object* o = engine::create_object(name, &parent.transform());
    o->transform().set_local_position(engine::Vector3(0.0f, height, 0.0f));
    auto* text = o->add_component<engine::Text>();
    // Hidden until SetMsg or SetID activates the object.
    o->set_active(false);
    return text;
}

}  // namespace

void Chatting::SetMsg(std::string_view Msg) {
    if (engine::Text* bubble = MsgText.get()) {
        bubble->set_text(Msg);
        bubble->object().set_active(true);
    }
    // Without this, the timer of an earlier line would hide the new one too soon: a line at 0 s
    // and another at 5 s must stay until 12 s, not 7 s.
    cancel_invoke(kDisableCall);
    invoke(kDisableCall, kBubbleSeconds, [this] { SetDisable(); });
}

void Chatting::SetID(std::string_view ID, std::int32_t Team) {
    engine::Text* label = IDText.get();
    if (label == nullptr)
        return;
    label->set_text(ID);
    if (Team == 2)
        label->set_color(kTeam2Colour);
    else if (Team == 1)
        label->set_color(kTeam1Colour);
    label->object().set_active(true);
}

void Chatting::SetDisable() {
    if (engine::Text* bubble = MsgText.get())
        bubble->object().set_active(false);
}

void ChatMsgSend::MsgSend(std::string _msg) {
    protocol::CPacketSender::CHAT_MSG_REQ_SEND(_msg);
    // The own bubble keeps the words as typed; the others see what the filter let through.
    if (world::BattleManager* registry = world::BattleManager::current.get()) {
        // The own unit comes from the registry, so without a registry or a local player the line
        // is still sent and just no bubble shows.
        if (world::LocalPlayer* me = registry->myPlayer.get()) {
            if (Chatting* chat = chat_of(*me))
                chat->SetMsg(_msg);
        }
    }
    if (engine::InputField* field = inputText.get())
        field->set_text("");
}

Chatting* add_player_chat(engine::Object& player_root) {
    engine::Text* label = add_hidden_text(player_root, "IDText", kLabelHeight);
    engine::Text* bubble = add_hidden_text(player_root, "MsgText", kBubbleHeight);
    auto* chat = player_root.add_component<Chatting>();
    // The texts exist before the component does, so both references are set before the caller gets
    // it.
    if (chat != nullptr) {
        chat->IDText = label;
        chat->MsgText = bubble;
    }
    return chat;
}

}  // namespace battle
