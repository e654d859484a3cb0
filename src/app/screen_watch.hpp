#pragma once
// What the headless client shows of the screens around a battle, as a player would read
// them: the lobby ("[lobby]": silver, gold, level, experience, rank and the chosen server,
// whenever the lobby opens or they change), its message popup and windows ("[popup]"), the
// loading screen ("[loading]": the tip, then the load's progress), the battle's quit window
// ("[popup]") and the result screen ("[result]": rank, kills, points and the pay-out). It
// hears the game's events and reads the lobby's own texts; it derives nothing itself. Main
// thread only.

#include <memory>
#include <string>
#include <string_view>

namespace battle {
struct MatchResult;
}

namespace app {

class ScreenWatch {
  public:
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // After every frame.
    void after_frame();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// "[result] ..." for one showing of the result screen.
std::string result_line(const battle::MatchResult& result);
// A text as it reads on one console line: colour tags ("<color=...>", "</color>") left out,
// line breaks as blanks, made safe for a terminal and cut to 400 bytes.
std::string as_read(std::string_view text);

}  // namespace app
