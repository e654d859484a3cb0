#pragma once
// The scene loader: covers the switch to a battle scene with the loading screen, a random
// tip and a pulsing caption, waits 3 seconds of game time, then loads the scene
// asynchronously and shows the load's progress. A scene singleton; it ends with its scene,
// which the load replaces. Main thread only.

#include <memory>
#include <string>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/routine.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace lobby {

class SceneLoader : public engine::Component {
  public:
    static engine::Ref<SceneLoader> current;

    static constexpr float kWaitSeconds = 3.0f;
    static constexpr int kConnectingMsg = 173;
    // The loading tips, messages 175 to 180.
    static constexpr int kFirstTipMsg = 175;
    static constexpr int kTips = 6;

    // A load has begun; never cleared (the scene goes away with the load).
    bool loadScene = false;
    // Scene data.
    engine::Ref<engine::Object> ActiveObj;
    int scene = 0;
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::Slider> loadingSlider;
    engine::Ref<engine::Text> loadingTipText;

    void awake() override;
    // The caption's pulse while a load has begun.
    void update() override;

    // Shows the loading screen and loads build index `_scene`. A call during the wait
    // changes the scene and the tip but not the wait.
    void OnPlay(int _scene);

    // For a front end: each OnPlay (the scene to load and the tip), and the progress shown.
    static engine::Signal<int, const std::string&>& played();
    static engine::Signal<float>& progressed();

  private:
    engine::Routine loading();
};

}  // namespace lobby
