#pragma once
// The battle HUD's two message lines: the first for short notices (2 s), the second for kill
// notices (6 s). Each line fades in while it shows and fades out afterwards.
//
// Every text shown is also written as a console line, "[hud] text" for the first line and
// "[hud2] text" for the second, so that a front end without a screen shows what the player
// would read.

#include <string_view>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace world {

class InfoMsgManager : public engine::Component {
  public:
    static engine::Ref<InfoMsgManager> current;

    static constexpr float kFirstLineSeconds = 2.0f;
    static constexpr float kSecondLineSeconds = 6.0f;
    // Messages of the kill notice: died alone, the joiner between the names, has killed.
    static constexpr int kMsgDiedAlone = 435;
    static constexpr int kMsgKillJoiner = 436;
    static constexpr int kMsgKilled = 437;

    engine::Ref<engine::Text> msgtex;
    engine::Ref<engine::Text> msgtex2;
    bool IsActiveText = false;
    bool IsActiveText2 = false;

    void awake() override;
    void update() override;

    // The first line shows `msg` for 2 s (a new text restarts the 2 s).
    void OnTextMsg(std::string_view msg);
    // The kill notice on the second line for 6 s.
    void DieMsg(std::string_view KillName, std::string_view DieName);
    // Any text on the second line for 6 s.
    void OnTextMsg2(std::string_view msg);
    void DisActive() { IsActiveText = false; }
    void DisActive2() { IsActiveText2 = false; }

    // The first line of the current battle HUD; nothing when there is none.
    static void show(std::string_view msg);

  private:
    void show_second_line(std::string_view text);

    engine::Connection broken_connection_;
};

}  // namespace world
