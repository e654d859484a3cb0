#pragma once
// What the headless client shows of the effect demonstration scene, as "[demo]" lines: the
// effect the browser shows whenever it changes (its place in the list, title and
// description, as the screen's texts read), every shot of the gun (what it hit, the
// surface's physic material and the hit effects it left), each of those hit effects when it
// is removed, and every few seconds of game time the frame-time text. It reads the
// demonstration components' state and hears the gun's shots; it derives nothing itself.
//
// With autoplay it also plays: it browses to the next effect every few seconds, and while
// the gun is shown it points at one target after another (inside the gun's borders) and
// clicks "Fire1" now and then. Main thread only; it acts only in the demonstration scene.

#include <cstdint>
#include <memory>
#include <string>

namespace demo {
struct ShotReport;
}

namespace app {

class DemoWatch {
  public:
    DemoWatch();
    ~DemoWatch();
    DemoWatch(const DemoWatch&) = delete;
    DemoWatch& operator=(const DemoWatch&) = delete;

    void set_autoplay(bool on, std::uint32_t seed);
    // After every frame.
    void after_frame();

    // Seconds of game time between two frame-time lines.
    static constexpr double kStatusPeriod = 5.0;
    // Autoplay: seconds on an effect without the gun, and with it; seconds between shots.
    static constexpr double kBrowseSeconds = 3.0;
    static constexpr double kWeaponSeconds = 8.0;
    static constexpr double kShotSeconds = 0.6;
    // Hit effects followed at once at the most (they live seconds, shots come 4 a second).
    static constexpr std::size_t kMaxFollowed = 256;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// "[demo] shot: ..." for one shot.
std::string shot_line(const demo::ShotReport& shot);

}  // namespace app
