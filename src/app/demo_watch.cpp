/*
 * Turns the state of the demonstration scene into console lines and, with autoplay on, queues
 * pointer input back into the engine. Each frame after_frame settles which scene is being watched,
 * looks up components still missing, reports, and plays last. Shots arrive apart from that,
 * through a listener on the gun, which prints them and notes the decals whose removal a later
 * frame announces. Both paths share one State, so a change of scene has to reset it before
 * anything is reported.
 */
#include "app/demo_watch.hpp"

#include <array>
#include <random>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/battle_watch.hpp"
#include "demo/fps_display.hpp"
#include "demo/gun.hpp"
#include "demo/particle_menu.hpp"
#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "scenes/demo_scene.hpp"
#include "scenes/scenes.hpp"

namespace app {

namespace {

std::string text_of(const engine::Ref<engine::Text>& text) {
    // A text object that is gone reads the same as a blank one; report_effect and report_status
    // both skip on empty text.
    const engine::Text* t = text.get();
    return t != nullptr ? printable(t->text()) : std::string();
}

// The targets autoplay points at: the row, then the moving one.
std::vector<std::string> target_names() {
    std::vector<std::string> names;
    for (std::string_view material : scenes::kDemoTargetMaterials)
        names.push_back(scenes::demo_target_name(material));
    names.emplace_back(scenes::kDemoPlainTarget);
    names.emplace_back(scenes::kDemoMovingTarget);
    return names;
}

}  // namespace

// Effects already destroyed are skipped, so a shot whose effects are all gone reads "no effect".
// Two live effects A and B give ", spawned A, B".
std::string shot_line(const demo::ShotReport& shot) {
    if (!shot.hit)
        return "[demo] shot: nothing in range";
    std::string line =
        fmt::format("[demo] shot: hit {} ({})", printable(shot.target),
                    shot.material.empty() ? std::string("no material") : printable(shot.material));
    std::string spawned;
    for (const engine::Ref<engine::Object>& effect : shot.effects) {
        if (const engine::Object* o = effect.get())
            spawned += (spawned.empty() ? "" : ", ") + printable(o->name());
    }
    return line + (spawned.empty() ? ", no effect" : ", spawned " + spawned);
}

struct DemoWatch::State : std::enable_shared_from_this<DemoWatch::State> {
    bool autoplay = false;
    std::mt19937 rng{1u};

    // The demonstration scene being watched, and what of it was found.
    const engine::Scene* scene = nullptr;
    engine::Ref<demo::ParticleMenu> menu;
    engine::Ref<demo::GunShoot> gun;
    engine::Ref<demo::FPSDisplay> fps;
    // Tells a menu that was found and then vanished from one not found yet. Without it,
    // after_frame would enter the scene anew every frame until a menu appeared.
    bool had_menu = false;

    // The effect last reported.
    std::string shown;
    engine::Ref<engine::Object> shown_effect;
    bool shown_any = false;

    // The names are copies because they are printed once the effect no longer exists and can't be
    // asked for its own.
    struct Followed {
        engine::Ref<engine::Object> effect;
        std::string name;
        std::string target;
    };
    std::vector<Followed> followed;
    double next_status = 0.0;

    // Autoplay.
    double next_browse = 0.0;
    double next_shot = 0.0;
    bool pointer_held = false;

    void leave() {
        scene = nullptr;
        menu.reset();
        gun.reset();
        fps.reset();
        had_menu = false;
        shown.clear();
        shown_effect.reset();
        shown_any = false;
        followed.clear();
        // A press still held by autoplay is released here, since play does not run outside the
        // demonstration scene and the pointer would stay down.
        if (pointer_held)
            engine::input().queue_pointer_up(0);
        pointer_held = false;
    }

    void enter(const engine::Scene& s) {
        leave();
        scene = &s;
        const double now = engine::time().time_as_double();
        next_status = now + kStatusPeriod;
        next_browse = now + kBrowseSeconds;
        next_shot = now;
    }

    // Runs every frame, so a component that appears late is still picked up, while one already
    // found costs no search.
    void find_components() {
        if (!menu) {
            menu = engine::find_object_of_type<demo::ParticleMenu>(true);
            had_menu = had_menu || static_cast<bool>(menu);
        }
        if (!fps)
            fps = engine::find_object_of_type<demo::FPSDisplay>(true);
        if (!gun) {
            gun = engine::find_object_of_type<demo::GunShoot>(true);
            if (demo::GunShoot* g = gun.get()) {
                // The listener holds the state weakly: the gun may outlive the watch, and a shot
                // after that does nothing. It is added only when a gun is newly found, so repeated
                // frames don't print a shot twice.
                std::weak_ptr<State> self = weak_from_this();
                g->on_shot().add_listener([self](const demo::ShotReport& shot) {
                    if (auto s = self.lock())
                        s->on_shot(shot);
                });
            }
        }
    }

    void on_shot(const demo::ShotReport& shot) {
        engine::console_line(shot_line(shot));
        for (const engine::Ref<engine::Object>& effect : shot.effects) {
            const engine::Object* o = effect.get();
            // Only effects that carry a DecalDestroyer are followed. At the cap further ones are
            // dropped: their shot is still printed, their removal is not.
            if (o == nullptr || o->get_component<demo::DecalDestroyer>() == nullptr ||
                followed.size() >= kMaxFollowed)
                continue;
            followed.push_back({effect, o->name(), shot.target});
        }
    }

    void report_effect() {
        const demo::ParticleMenu* m = menu.get();
        if (m == nullptr)
            return;
        const std::string navigation = text_of(m->navigationDetails);
        const std::string title = text_of(m->title);
        if (navigation.empty() && title.empty())
            return;  // nothing shown yet
        // The line break keeps the two parts apart, so that "1" with "2 x" and "12" with " x" make
        // different keys.
        const std::string key = navigation + '\n' + title;
        // The object is compared as well as the texts, so a new instance of the same effect is
        // reported again.
        if (shown_any && key == shown && m->currentGO == shown_effect)
            return;
        shown_any = true;
        shown = key;
        shown_effect = m->currentGO;
        const engine::Object* gun_object = m->gunObject.get();
        const bool gun_shown = gun_object != nullptr && gun_object->active_in_hierarchy();
        engine::console_line(fmt::format("[demo] effect {}: {} - {}{}", navigation, title,
                                         text_of(m->description), gun_shown ? " [gun]" : ""));
    }

    void report_removed() {
        // The predicate prints as it selects; an entry leaves the list with its line, so each
        // removal is told once.
        std::erase_if(followed, [](const Followed& f) {
            if (f.effect)
                return false;
            engine::console_line(fmt::format("[demo] decal destroyed: {} on {}", printable(f.name),
                                             printable(f.target)));
            return true;
        });
    }

    void report_status(double now) {
        if (now < next_status)
            return;
        // Counted from now and not from the missed time, so a long stall yields one line and not a
        // burst. It moves on even when there is no text to show.
        next_status = now + kStatusPeriod;
        if (const demo::FPSDisplay* f = fps.get()) {
            const std::string text = text_of(f->fpsText);
            if (!text.empty())
                engine::console_line("[demo] frame time " + text);
        }
    }

    // A target of the row (or the moving one) that lies inside the gun's borders, as a
    // screen point; false when none does.
    bool pick_target(const demo::GunShoot& g, engine::Vector2& point) {
        const demo::GunAim* aim = g.gunAim.get();
        const engine::Camera* cam = engine::Camera::main();
        if (aim == nullptr || cam == nullptr)
            return false;
        const std::vector<std::string> names = target_names();
        const std::size_t first =
            std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(rng);
        // Starts at a random name and wraps round, trying each name once: with five names and a
        // start at 3, the order is 3, 4, 0, 1, 2.
        for (std::size_t k = 0; k < names.size(); ++k) {
            const engine::Object* target =
                scenes::find_scene_object(names[(first + k) % names.size()]);
            if (target == nullptr)
                continue;
            const engine::Vector3 s = cam->world_to_screen_point(target->transform().position());
            const engine::Vector2 p(s.x, s.y);
            // The depth test comes with the border test because a point behind the camera may
            // still have x and y inside the borders.
            if (s.z > 0.0f &&
                aim->is_inside(p, engine::app().screen_width(), engine::app().screen_height())) {
                point = p;
                return true;
            }
        }
        return false;
    }

    void play(double now) {
        // A click lasts from one call to the next. The release comes before the early returns
        // below, so it happens even if the menu has gone meanwhile.
        if (pointer_held) {
            engine::input().queue_pointer_up(0);
            pointer_held = false;
        }
        demo::ParticleMenu* m = menu.get();
        if (m == nullptr)
            return;
        const engine::Object* gun_object = m->gunObject.get();
        if (now >= next_browse) {
            m->Navigate(+1);
            // Read after Navigate, so the stay fits the effect just opened. Browsing to a gun
            // effect at 10.0 s sets the next browse to 18.0 and the earliest shot to 10.6; without
            // the gun the next browse is at 13.0.
            const bool weapon = gun_object != nullptr && gun_object->active_in_hierarchy();
            next_browse = now + (weapon ? kWeaponSeconds : kBrowseSeconds);
            next_shot = now + kShotSeconds;
            return;
        }
        const demo::GunShoot* g = gun.get();
        if (g == nullptr || gun_object == nullptr || !gun_object->active_in_hierarchy() ||
            now < next_shot)
            return;
        // Gaps vary between 0.42 and 0.78 s. The time is set before a target is sought, so a
        // failed search also waits instead of repeating every frame.
        next_shot = now + kShotSeconds * std::uniform_real_distribution<double>(0.7, 1.3)(rng);
        engine::Vector2 point;
        if (!pick_target(*g, point))
            return;
        // The move is queued ahead of the press so that the press lands on the target and not at
        // the previous position.
        engine::input().queue_pointer_move(point);
        engine::input().queue_pointer_down(0);
        pointer_held = true;
    }
};

// The state must be owned by a shared_ptr; otherwise weak_from_this would give an empty pointer
// and the shot listener would never act.
DemoWatch::DemoWatch() : state_(std::make_shared<State>()) {}

DemoWatch::~DemoWatch() = default;

void DemoWatch::set_autoplay(bool on, std::uint32_t seed) {
    state_->autoplay = on;
    // The same seed repeats the same sequence of target choices and shot gaps.
    state_->rng.seed(seed);
}

void DemoWatch::after_frame() {
    State& s = *state_;
    const engine::Scene& scene = engine::active_scene();
    if (scene.build_index() != scenes::kDemoScene) {
        if (s.scene != nullptr)
            s.leave();
        return;
    }
    // Another scene object, or the browser of the watched one gone (a reload): start over,
    // without reporting what went with the old scene.
    if (s.scene != &scene || (s.had_menu && !s.menu))
        s.enter(scene);
    s.find_components();
    const double now = engine::time().time_as_double();
    // Reports come before play, so an effect that autoplay opens in this frame is printed in the
    // next one.
    s.report_effect();
    s.report_removed();
    s.report_status(now);
    if (s.autoplay)
        s.play(now);
}

}  // namespace app
