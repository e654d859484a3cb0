/*
 * Checks sound, cameras, render state, particles and the on-screen GUI, largely through the state
 * they expose after stepped frames. Playback runs on frame time: play() starts it, each step
 * advances it unless the listener is paused, and the journal records the sounds started. GUI
 * components declare their widgets anew in on_gui on each frame; gui() then holds what was
 * declared, and a press given to it reaches the matching button in the next pass.
 */
#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/audio.hpp"
#include "engine/imgui.hpp"
#include "engine/log.hpp"
#include "engine/math_transform.hpp"
#include "engine/render.hpp"
#include "extras_fixture.hpp"

namespace engine {
namespace {

class RenderAudioTest : public EngineTest {};

TEST_F(RenderAudioTest, AudioPlaysForTheClipsLength) {
    const auto clip = register_audio_clip("swing", 0.5f);
    struct Case {
        float dt;
        int frames;
        bool loop;
        bool playing_after;
    };
    const Case cases[] = {
        {0.1f, 4, false, true},    // 0.4 of 0.5 s
        {0.1f, 6, false, false},   // past the end
        {0.25f, 2, false, false},  // exactly the length
        {0.1f, 20, true, true},    // a loop plays on
        {0.0f, 5, false, true},    // no time passes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dt << " x " << c.frames);
        AudioSource* s = create_object("src")->add_component<AudioSource>();
        s->loop = c.loop;
        ASSERT_TRUE(s->set_clip("swing"));
        EXPECT_FALSE(s->is_playing());
        s->play();
        EXPECT_TRUE(s->is_playing());
        for (int i = 0; i < c.frames; ++i) {
            // Reaching the length ends a clip, not just passing it: two steps of 0.25 s add up to
            // exactly 0.5 in float.
            step(c.dt);
        }
        EXPECT_EQ(s->is_playing(), c.playing_after);
        destroy(s->object());
    }
    // One entry per play(), five in all. The loop runs 2 s, four lengths of the clip, and still
    // adds just one.
    EXPECT_EQ(journal().count(JournalKind::sound, "swing"), 5u);
    EXPECT_FALSE(create_object("x")->add_component<AudioSource>()->set_clip("missing"));
}

TEST_F(RenderAudioTest, ListenerPauseHoldsSourcesAndSilencesPlays) {
    register_audio_clip("hit", 1.0f);
    AudioSource* s = create_object("src")->add_component<AudioSource>();
    s->set_clip("hit");
    s->play();
    step(0.5f);
    AudioListener::set_paused(true);
    // Five times the clip's length passes, yet its time stays at 0.5.
    step(5.0f);
    EXPECT_TRUE(s->is_playing()) << "time stands still while the listener is paused";
    EXPECT_NEAR(s->time(), 0.5f, 1e-5f);
    journal().clear();
    s->play();
    EXPECT_EQ(journal().count(JournalKind::sound), 0u) << "silent while paused";
    AudioListener::set_paused(false);
    // One second is the whole clip, enough to finish it whether the paused play() restarted it or
    // not.
    step(1.0f);
    EXPECT_FALSE(s->is_playing());
    // A source that plays on waking plays when its object becomes active.
    Object* o = create_object("foot");
    // The object is inactive before the source is added, so the clip is already set when waking
    // starts it.
    o->set_active(false);
    auto* foot = o->add_component<AudioSource>();
    foot->set_clip("hit");
    o->set_active(true);
    EXPECT_TRUE(foot->is_playing());
    EXPECT_EQ(journal().count(JournalKind::sound, "hit"), 1u);
    // One-shots count as playing for their clip's length.
    foot->stop();
    foot->play_one_shot(find_audio_clip("hit"));
    EXPECT_TRUE(foot->is_playing());
    step(1.0f);
    EXPECT_FALSE(foot->is_playing());
    AudioListener::set_volume(3.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(RenderAudioTest, CameraProjectsBothWaysAndTheMainCameraIsFoundByTag) {
    app().set_screen(800, 600, 320, 60);
    Object* other = create_object("Other");
    other->add_component<Camera>();
    // An enabled camera without the tag does not count as the main one.
    EXPECT_EQ(Camera::main(), nullptr);
    Object* o = create_object("Main Camera");
    o->set_tag("MainCamera");
    auto* cam = o->add_component<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    o->transform().set_position({10, 5, -20});
    set_euler_angles(o->transform(), {20, 30, 0});
    // The screen centre lies along the view; depth is the distance along forward.
    const Vector3 ahead = o->transform().position() + o->transform().forward() * 7.0f;
    // x and y are screen pixels and z is the depth, which screen_to_world_point needs to undo the
    // projection.
    const Vector3 s = cam->world_to_screen_point(ahead);
    EXPECT_NEAR(s.x, 400.0f, 1e-2f);
    EXPECT_NEAR(s.y, 300.0f, 1e-2f);
    EXPECT_NEAR(s.z, 7.0f, 1e-4f);
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(12, 6, -10), Vector3(30, -3, 5)}) {
        const Vector3 sp = cam->world_to_screen_point(p);
        const Vector3 back = cam->screen_to_world_point(sp);
        EXPECT_NEAR(distance(back, p), 0.0f, 1e-2f);
    }
    // The top edge of the screen is half the field of view above the view's centre.
    cam->transform().set_rotation(identity_rotation());
    const Vector3 top = cam->screen_to_world_point({400, 600, 1});
    // Pixel y grows upwards, so 600 is the top edge. An angle of 30 degrees there means a vertical
    // field of view of 60.
    EXPECT_NEAR(angle(top - cam->transform().position(), axis_forward), 30.0f, 1e-3f);
    const Ray r = cam->screen_point_to_ray({400, 300});
    EXPECT_NEAR(distance(r.direction, axis_forward), 0.0f, 1e-5f);
    // Right of the centre on screen is to the camera's right.
    EXPECT_GT(cam->world_to_screen_point({11, 5, -10}).x, 400.0f);
    // The tag stays, but a disabled camera is no longer found.
    cam->set_enabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderAudioTest, RenderStateIsPlainData) {
    render_settings().fog = true;
    render_settings().fog_density = 0.003f;
    auto dark = std::make_shared<Material>();
    dark->name = "Dark";
    register_material(dark);
    Renderer* r = create_object("Body")->add_component<Renderer>();
    EXPECT_TRUE(r->set_material("Dark"));
    EXPECT_EQ(r->material_name(), "Dark");
    // A failed lookup returns false and leaves the current material in place.
    EXPECT_FALSE(r->set_material("Missing"));
    EXPECT_EQ(r->material_name(), "Dark");
    MaterialPropertyBlock block;
    block.set_color("_Color", Color{1, 0, 0, 1});
    r->set_property_block(block);
    EXPECT_TRUE(r->has_property_block());
    r->clear_property_block();
    EXPECT_FALSE(r->has_property_block());
    reset_layer_state();
    EXPECT_FALSE(render_settings().fog);
    EXPECT_EQ(find_material("Dark"), nullptr);

    // Effects are switched by their enabled flag.
    Object* cam = create_object("Cam");
    auto* bloom = cam->add_component<BloomEffect>();
    bloom->set_enabled(false);
    EXPECT_FALSE(bloom->enabled());
    EXPECT_EQ(bloom->effect_name(), "bloom");
}

TEST_F(RenderAudioTest, ParticleSystemsPlayForTheirDuration) {
    Object* o = create_object("Flash");
    // Inactive first, so that loop and duration are set before waking starts the system.
    o->set_active(false);
    auto* p = o->add_component<ParticleSystem>();
    p->loop = false;
    p->duration = 0.3f;
    EXPECT_FALSE(p->is_playing());
    o->set_active(true);  // plays on waking
    EXPECT_TRUE(p->is_playing());
    step(0.2f);
    EXPECT_TRUE(p->is_playing());
    step(0.2f);
    EXPECT_FALSE(p->is_playing());
    p->play();
    EXPECT_TRUE(p->is_playing());
    p->stop();
    EXPECT_FALSE(p->is_playing());
    p->loop = true;
    p->play();
    for (int i = 0; i < 10; ++i) {
        step(0.2f);
    }
    EXPECT_TRUE(p->is_playing());
    // Waking counts once and the two play() calls once each; the loop's repeats over 2 s add
    // nothing.
    EXPECT_EQ(p->play_count(), 3);
}

// The demonstration scene's animation viewer: buttons declared each frame.
class Viewer : public GuiBehaviour {
  public:
    std::vector<std::string> pressed;
    void on_gui(ImmediateGui& g) override {
        g.box({10, 10, 170, 300});
        for (const char* name : {"Attack_01", "Dash"}) {
            // True only in the pass that answers a press of this label.
            if (g.button({0, 0, 130, 20}, name)) {
                pressed.push_back(name);
            }
        }
    }
};

TEST_F(RenderAudioTest, GuiPassRunsEachFrameAndPressesReachTheButton) {
    auto* v = create_object("Viewer")->add_component<Viewer>();
    step();
    EXPECT_EQ(gui().button_labels(), (std::vector<std::string>{"Attack_01", "Dash"}));
    gui().press("Dash");
    step();
    // The second step shows that a press is used up by one pass: the label is recorded once.
    step();
    EXPECT_EQ(v->pressed, (std::vector<std::string>{"Dash"}));
    v->object().set_active(false);
    step();
    // Labels belong to the latest frame, and an inactive viewer declares none.
    EXPECT_TRUE(gui().button_labels().empty());
}

// A scroll view keeps what it scrolls over and where it stands, for readers of the screen.
class ScrollingList : public GuiBehaviour {
  public:
    Vector2 scroll{0.0f, 40.0f};
    void on_gui(ImmediateGui& g) override {
        // The component carries the position from frame to frame: what one call returns is passed
        // back in the next.
        scroll = g.begin_scroll_view({20, 20, 150, 280}, scroll, {0, 0, 100, 975});
        g.button({0, 25, 130, 20}, "Dash");
        g.end_scroll_view();
    }
};

TEST_F(RenderAudioTest, ScrollViewRecordsItsContentAndPosition) {
    create_object("List")->add_component<ScrollingList>();
    step();
    const std::vector<GuiElement>& shown = gui().elements();
    // The begin marker, the button and the end marker; the assert guards the indexing below.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, GuiElementKind::scroll_view_begin);
    EXPECT_FLOAT_EQ(shown[0].content.width, 100.0f);
    EXPECT_FLOAT_EQ(shown[0].content.height, 975.0f);
    EXPECT_EQ(shown[0].scroll_position, Vector2(0.0f, 40.0f));
    // Content between the markers is one level deeper; the end marker is back at 0.
    EXPECT_EQ(shown[1].depth, 1);
    EXPECT_EQ(shown[2].kind, GuiElementKind::scroll_view_end);
    EXPECT_EQ(shown[2].depth, 0);
}

}  // namespace
}  // namespace engine
