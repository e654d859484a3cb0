/*
 * Two message lines work the same way: a new text is put in the widget, written to the console,
 * and its flag is raised until a timer lowers it. The flags only choose the direction of the fade
 * that update() advances each frame, so a text stays in its widget while it fades out.
 */
#include "world/info_msg_manager.hpp"

#include <string>

#include "engine/current.hpp"
#include "engine/log.hpp"
#include "engine/time.hpp"
#include "net/client_service.hpp"
#include "record/language_mgr.hpp"
#include "world/hud_format.hpp"

namespace world {

engine::Ref<InfoMsgManager> InfoMsgManager::current;

void InfoMsgManager::awake() {
    // An instance whose claim fails returns before connecting, so it does not receive the
    // broken-connection notices.
    if (!engine::claim_current(current, this, engine::LogLevel::error,
                               "Not Single InfoMsgManager")) {
        return;
    }
    // A send on a broken connection tells the player on this line.
    broken_connection_ =
        KestrelClient::CKestrelClientService::broken_connection_display().show_message.connect(
            *this, [this](std::string_view text) { OnTextMsg(text); });
}

void InfoMsgManager::update() {
    const float dt = engine::time().delta_time();
    if (engine::Text* t = msgtex.get())
        t->set_color(fade_step(t->color(), IsActiveText, kFirstLineShown, dt));
    if (engine::Text* t = msgtex2.get()) {
        t->set_color(fade_step(t->color(), IsActiveText2, kSecondLineShown, dt));
    }
}

void InfoMsgManager::OnTextMsg(std::string_view msg) {
    if (engine::Text* t = msgtex.get())
        t->set_text(msg);
    engine::console_line(std::string("[hud] ").append(msg));
    IsActiveText = true;
    // The pending timer has to go first, or it would cut the new text short: with texts at 0 s and
    // 1.5 s, the second would end at 2 s instead of 3.5 s.
    cancel_invoke("DisActive");
    invoke("DisActive", kFirstLineSeconds, [this] { DisActive(); });
}

void InfoMsgManager::DieMsg(std::string_view KillName, std::string_view DieName) {
    show_second_line(kill_notice(KillName, DieName, record::LanguageMgr::GetMsg(kMsgDiedAlone),
                                 record::LanguageMgr::GetMsg(kMsgKillJoiner),
                                 record::LanguageMgr::GetMsg(kMsgKilled)));
}

void InfoMsgManager::OnTextMsg2(std::string_view msg) {
    show_second_line(msg);
}

void InfoMsgManager::show_second_line(std::string_view text) {
    if (engine::Text* t = msgtex2.get())
        t->set_text(text);
    engine::console_line(std::string("[hud2] ").append(text));
    IsActiveText2 = true;
    // This line has its own timer name, so a text on one line does not change how long the other
    // shows.
    cancel_invoke("DisActive2");
    invoke("DisActive2", kSecondLineSeconds, [this] { DisActive2(); });
}

void InfoMsgManager::show(std::string_view msg) {
    if (InfoMsgManager* m = current.get())
        m->OnTextMsg(msg);
}

}  // namespace world
