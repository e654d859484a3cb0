#pragma once
// The key-hint panel: only a player who has not finished the tutorial sees it.

#include "engine/object.hpp"

namespace world {

class KeyTuto : public engine::Component {
  public:
    // The plain tutorial step at which the hints are no longer shown.
    static constexpr int kTutorialDone = 3;

    void start() override;
};

}  // namespace world
