#pragma once
// Two small components that show and hide menus for scene controls.

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace lobby {

class StartMenuActive : public engine::Component {
  public:
    // Hides its own object for true, shows it for false.
    void ActiveBool(bool active) { object().set_active(!active); }
};

class MainMenuActive : public engine::Component {
  public:
    engine::Ref<engine::Canvas> MainMenu;

    // Enables the MainMenu canvas.
    void ActiveMainMenu() {
        if (engine::Canvas* canvas = MainMenu.get())
            canvas->set_enabled(true);
    }
};

}  // namespace lobby
