// The battle scenes' session, character sheet and HUD.

#include <array>
#include <string>
#include <string_view>

#include "battle/main_title.hpp"
#include "engine/ui.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_mgr.hpp"
#include "scenes/battle_parts.hpp"
#include "world/info_msg_manager.hpp"
#include "world/info_ui.hpp"
#include "world/key_tuto.hpp"
#include "world/target_ui.hpp"
#include "world/tip_list_manager.hpp"

namespace scenes {

namespace {

// The new object becomes a child of `parent`, so the name need only make sense within that panel.
// What comes back is the component, ready to be stored in a panel's field.
engine::Text* add_text(engine::Scene& scene, std::string_view name, engine::Transform& parent) {
    return scene.create_object(name, &parent)->add_component<engine::Text>();
}

engine::Slider* add_slider(engine::Scene& scene, std::string_view name, engine::Transform& parent) {
    return scene.create_object(name, &parent)->add_component<engine::Slider>();
}

// Turns a failed lookup into null instead of dereferencing a missing transform. The session's
// screen fields are filled this way, so a name that matches nothing leaves its field null.
engine::Object* child(engine::Object& parent, std::string_view name) {
    engine::Transform* t = parent.transform().find(name);
    return t ? &t->object() : nullptr;
}

void build_sheet(engine::Scene& scene) {
    // The sheet reads the stored character at wake; its stat texts are part of the scene.
    engine::Object* panel = scene.create_object("SaveDataMgr");
    auto* sheet = panel->add_component<record::SaveDataMgr>();
    // The texts are appended in the order of this list, STR first and LUK last. Reordering the
    // names changes which widget stands at which position of `StateText`.
    for (const char* stat : {"STR", "INT", "DEX", "HEA", "MAN", "LUK"})
        sheet->StateText.emplace_back(add_text(scene, stat, panel->transform()));
    sheet->PointText = add_text(scene, "Point", panel->transform());
}

void build_message_lines(engine::Scene& scene, engine::Object& hud) {
    engine::Object* o = scene.create_object("InfoMsg", &hud.transform());
    auto* lines = o->add_component<world::InfoMsgManager>();
    lines->msgtex = add_text(scene, "Line1", o->transform());
    lines->msgtex2 = add_text(scene, "Line2", o->transform());
}

void build_own_panel(engine::Scene& scene, engine::Object& hud) {
    engine::Object* o = scene.create_object("InfoUI", &hud.transform());
    // All ten widgets hang under the panel's own transform rather than directly under the HUD, so
    // moving or hiding the panel object carries them along.
    engine::Transform& t = o->transform();
    auto* panel = o->add_component<world::InfoUI>();
    panel->HpSlider = add_slider(scene, "HpSlider", t);
    panel->HpText = add_text(scene, "HpText", t);
    panel->MpSlider = add_slider(scene, "MpSlider", t);
    panel->MpText = add_text(scene, "MpText", t);
    panel->ColdSlider = add_slider(scene, "ColdSlider", t);
    panel->ColdText = add_text(scene, "ColdText", t);
    panel->ExpSlider = add_slider(scene, "ExpSlider", t);
    panel->ExpText = add_text(scene, "ExpText", t);
    panel->LevelText = add_text(scene, "LevelText", t);
    panel->IDText = add_text(scene, "IDText", t);
}

// The target display has two halves: a panel on the HUD and a marker in the world. `TargetFloor`
// is given both, which makes it the link between them.
void build_target(engine::Scene& scene, engine::Object& hud) {
    engine::Object* o = scene.create_object("TargetUI", &hud.transform());
    engine::Transform& t = o->transform();
    auto* panel = o->add_component<world::TargetUI>();
    panel->HpSlider = add_slider(scene, "HpSlider", t);
    panel->HpText = add_text(scene, "HpText", t);
    panel->TargetName = add_text(scene, "TargetName", t);
    panel->LevelText = add_text(scene, "LevelText", t);
    // The panel starts hidden, with its widgets already attached. They are its children, so
    // activating this one object brings the whole panel up.
    o->set_active(false);

    // The ring under the target stands in the world, not on the canvas.
    engine::Object* marker = scene.create_object("TargetMarker");
    marker->set_active(false);
    // The component sits on a root object of its own, not on the marker. The marker can therefore
    // be inactive from the start while the object that refers to it stays active.
    auto* floor = scene.create_object("TargetFloor")->add_component<world::TargetFloor>();
    floor->target = engine::Ref<engine::Transform>(marker->transform());
    floor->targetUI = panel;
}

void build_tips(engine::Scene& scene, engine::Object& hud) {
    engine::Object* o = scene.create_object("TipList", &hud.transform());
    auto* tips = o->add_component<world::TipListManager>();
    tips->TipText = add_text(scene, "TipText", o->transform());
    tips->TipImage =
        scene.create_object("TipImage", &o->transform())->add_component<engine::Image>();
    // Gives the names "tip0" to "tip5". A further tip needs both a higher bound here and a sprite
    // of the next name.
    for (int i = 0; i < 6; ++i)
        tips->spriteArray.push_back("tip" + std::to_string(i));
    // The button listeners hold this Ref rather than the raw `tips` pointer, and it is also passed
    // as the object each listener is registered against. A click that finds the panel gone gets
    // null from `get()` and does nothing.
    const engine::Ref<world::TipListManager> panel(tips);
    auto* pre = scene.create_object("Pre", &o->transform())->add_component<engine::Button>();
    pre->on_click().add_listener(panel, [panel] {
        if (world::TipListManager* p = panel.get())
            p->Pre();
    });
    auto* next = scene.create_object("Next", &o->transform())->add_component<engine::Button>();
    next->on_click().add_listener(panel, [panel] {
        if (world::TipListManager* p = panel.get())
            p->Next();
    });
}

}  // namespace

// Expects `screens` to hold its three images already, because the session looks them up by name at
// the end. The canvases belong to the caller; the panels built here are added under `hud`, while
// the session, the sheet and the language manager become root objects.
void build_battle_session_and_hud(engine::Scene& scene, engine::Object& hud,
                                  engine::Object& screens) {
    scene.create_object("LanguageMgr")->add_component<record::LanguageMgr>();
    build_sheet(scene);
    build_message_lines(scene, hud);
    build_own_panel(scene, hud);
    build_target(scene, hud);
    build_tips(scene, hud);
    scene.create_object("KeyTuto", &hud.transform())->add_component<world::KeyTuto>();

    auto* session = scene.create_object("CMainTitle")->add_component<battle::CMainTitle>();
    // These names must match the ones `build_battle` gives the images. If one side is renamed
    // alone, the field silently becomes null.
    session->DieImage = child(screens, "DieImage");
    session->LoadingImage = child(screens, "LoadingImage");
    session->FullImage = child(screens, "FullImage");
}

}  // namespace scenes
