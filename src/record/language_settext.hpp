#pragma once
// LanguaageSettext: put on a scene label, it fills the label's text with message `index` in
// the device language once, when it starts. Reading the number at start (not at wake) lets
// the scene builder set `index` after adding the component. A later change of the device
// language does not redraw the label.

#include "engine/object.hpp"

namespace record {

class LanguaageSettext : public engine::Component {
  public:
    // The message number to show (scene data).
    int index = 0;

    // Sets the text of the UI text component on its own object. A label without one is
    // left alone (a warning names the object).
    void start() override;
};

}  // namespace record
