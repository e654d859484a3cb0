// The battle scenes' chat input and in-battle ranking panel.

#include <string_view>

#include "battle/chat.hpp"
#include "engine/runtime.hpp"
#include "engine/ui.hpp"
#include "scenes/battle_parts.hpp"
#include "world/ranking.hpp"

namespace scenes {

namespace {

// Characters a chat line may have as typed.
constexpr int kChatCharacterLimit = 50;

engine::Object* add_child(engine::Scene& scene, std::string_view name, engine::Object& parent) {
    return scene.create_object(name, &parent.transform());
}

// The input field and the button that sends what it holds.
void build_chat(engine::Scene& scene, engine::Object& hud) {
    engine::Object* o = add_child(scene, "Chat", hud);
    auto* chat = o->add_component<battle::ChatMsgSend>();

    engine::Object* input_object = add_child(scene, "ChatInput", *o);
    input_object->add_component<engine::Image>();
    auto* input = input_object->add_component<engine::InputField>();
    input->set_character_limit(kChatCharacterLimit);
    chat->inputText = input;

    engine::Object* send_object = add_child(scene, "ChatSend", *o);
    send_object->add_component<engine::Image>();
    auto* send = send_object->add_component<engine::Button>();
    // The listener keeps a Ref instead of the raw pointer and resolves it again at each click, so
    // a null result ends the click before anything is dereferenced.
    const engine::Ref<battle::ChatMsgSend> sender(chat);
    send->on_click().add_listener(sender, [sender] {
        battle::ChatMsgSend* s = sender.get();
        if (s == nullptr)
            return;
        // The field is looked up through the component at click time, so the text sent is what it
        // holds then. With no field, MsgSend still runs and gets an empty string.
        const engine::InputField* field = s->inputText.get();
        s->MsgSend(field != nullptr ? field->text() : std::string());
    });
}

// One row of the ranking list: a text on its root.
engine::Object* build_rank_row() {
    // Created without scene or parent, because this function serves as the builder inside
    // RankTemplate and is not called while the panel is built.
    engine::Object* row = engine::create_object("RankRow");
    row->add_component<engine::Text>();
    return row;
}

// The manager sits on RankPanel but is given the transform of Content, two levels down, as its
// list. MyRank hangs directly on the panel, outside that list, so the player's own line is not one
// of its rows.
void build_ranking(engine::Scene& scene, engine::Object& hud) {
    engine::Object* o = add_child(scene, "RankPanel", hud);
    auto* panel = o->add_component<world::RankManager>();
    engine::Object* list = add_child(scene, "RankList", *o);
    engine::Object* content = add_child(scene, "Content", *list);
    panel->ContantList = engine::Ref<engine::Transform>(&content->transform());
    panel->RankTemplate = engine::Template{"RankRow", build_rank_row};
    panel->myRank = add_child(scene, "MyRank", *o)->add_component<engine::Text>();
}

}  // namespace

// Chat and ranking become separate children of hud; neither builder uses what the other made.
void build_battle_chat_and_ranking(engine::Scene& scene, engine::Object& hud) {
    build_chat(scene, hud);
    build_ranking(scene, hud);
}

}  // namespace scenes
