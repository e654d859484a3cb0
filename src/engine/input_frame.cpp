#include "engine/input_frame.hpp"

#include "engine/animator.hpp"
#include "engine/audio.hpp"
#include "engine/imgui.hpp"
#include "engine/input.hpp"
#include "engine/navigation.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "engine/video_ad.hpp"

namespace engine {

void install_frame_passes() {
    static const bool installed = [] {
        Runtime& rt = runtime();
        rt.add_phase_hook(FramePhase::input, [](float) {
            input().begin_frame();
            process_ui_input();
            rewarded_video().update(time().unscaled_delta_time());
            run_gui_pass();
        });
        rt.add_phase_hook(FramePhase::navigation, [](float dt) { step_navigation(dt); });
        rt.add_phase_hook(FramePhase::animation, [](float dt) { step_animators(dt); });
        testing::add_reset_hook(reset_layer_state);
        return true;
    }();
    (void)installed;
}

void reset_layer_state() {
    input().reset();
    gui().reset();
    render_settings() = RenderSettings{};
    AudioListener::set_paused(false);
    AudioListener::set_volume(1.0f);
    set_rewarded_video(nullptr);
    clear_animator_controllers();
    clear_materials();
    clear_audio_clips();
}

}  // namespace engine
