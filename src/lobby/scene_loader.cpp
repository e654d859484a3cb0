/*
 * Shows the loading screen and loads the requested scene after a wait. OnPlay records the scene
 * and starts the loading routine once; the routine reads the scene number after its wait, then
 * passes the load's progress to the slider and the signal frame by frame. Meanwhile update fades
 * the caption, gated by the loadScene flag that OnPlay sets.
 */
#include "lobby/scene_loader.hpp"

#include <cmath>

#include "engine/current.hpp"
#include "engine/time.hpp"
#include "record/language_mgr.hpp"

namespace lobby {

engine::Ref<SceneLoader> SceneLoader::current;

engine::Signal<int, const std::string&>& SceneLoader::played() {
    static engine::Signal<int, const std::string&> signal;
    return signal;
}

engine::Signal<float>& SceneLoader::progressed() {
    static engine::Signal<float> signal;
    return signal;
}

void SceneLoader::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "SceneLoader NotSingle");
}

void SceneLoader::update() {
    if (!loadScene)
        return;
    engine::Text* caption = loadingText.get();
    if (caption == nullptr)
        return;
    // Fades out and back in every 2.5 seconds.
    const float t = engine::time().time() * 0.8f;
    // A triangle wave: at 0 s t is 0 and alpha 0, at 1.25 s t is 1 and alpha 1, at 2.5 s t is 2,
    // fmod gives 0 and alpha is 0 again.
    const float alpha = 1.0f - std::fabs(std::fmod(t, 2.0f) - 1.0f);
    engine::Color c = caption->color();
    c.a = alpha;
    caption->set_color(c);
}

void SceneLoader::OnPlay(int _scene) {
    engine::time().set_time_scale(1.0f);
    const std::string tip =
        record::LanguageMgr::GetMsg(kFirstTipMsg + engine::random().range_int(0, kTips));
    if (engine::Text* text = loadingTipText.get())
        text->set_text(tip);
    scene = _scene;
    played().invoke(_scene, tip);
    // A repeated call has by now changed the scene and the tip; returning here keeps a second
    // routine from starting beside the first.
    if (loadScene)
        return;
    loadScene = true;
    if (engine::Text* caption = loadingText.get())
        caption->set_text(record::LanguageMgr::GetMsg(kConnectingMsg));
    if (engine::Object* screen = ActiveObj.get())
        screen->set_active(true);
    start_routine("loading", loading());
}

engine::Routine SceneLoader::loading() {
    co_await engine::seconds(kWaitSeconds);
    // The scene asked for last, also by a call during the wait.
    const std::shared_ptr<engine::SceneLoadOperation> load = engine::load_scene_async(scene);
    // A null operation skips the loop. Progress is reported only while the load is unfinished, so
    // a listener should not count on a last call with the final value.
    while (load != nullptr && !load->is_done()) {
        const float progress = load->progress();
        if (engine::Slider* slider = loadingSlider.get())
            slider->set_value(progress);
        progressed().invoke(progress);
        co_await engine::next_frame();
    }
}

}  // namespace lobby
