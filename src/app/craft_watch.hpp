#pragma once
// What the headless client shows of the craft panel: a "[craft]" line with what can be
// crafted now whenever that changes, one when something is crafted, and a "[countdown]" line
// with the countdown's text when it starts and at each whole minute left (when the play zone
// takes its next size). It listens to the battle's craft manager (its events); nothing is
// taken from the wire. Main thread only.

#include <memory>

namespace app {

class CraftWatch {
  public:
    CraftWatch();
    ~CraftWatch();
    CraftWatch(const CraftWatch&) = delete;
    CraftWatch& operator=(const CraftWatch&) = delete;

    // After every frame: listens to a new battle's craft manager.
    void after_frame();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace app
