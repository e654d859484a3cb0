#pragma once
// What the headless client shows of the backpack: a "[bag]" console line when items arrive,
// when one is eaten, thrown away or placed, when the server puts equipment on or takes it
// off, when a full bag refuses a new item, and when a stack is full. It listens to the
// battle's backpack (its events); nothing is taken from the wire. Main thread only.

#include <memory>

namespace app {

class BagWatch {
  public:
    BagWatch();
    ~BagWatch();
    BagWatch(const BagWatch&) = delete;
    BagWatch& operator=(const BagWatch&) = delete;

    // After every frame: listens to a new battle's backpack.
    void after_frame();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace app
