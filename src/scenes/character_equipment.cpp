// What the player characters wear: their equipment pieces, each with a renderer, and the
// body with its skin materials.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "scenes/scenes.hpp"
#include "world/charactor_equip.hpp"

namespace scenes {

namespace {

using PartList = std::vector<engine::Ref<engine::Object>>;

// Element 0 stands for nothing worn and has no model; elements 1 to `last` are pieces named
// `name` and their number, hidden until worn.
PartList add_parts(engine::Object& holder, std::string_view name, int last) {
    PartList parts{engine::Ref<engine::Object>()};
    for (int n = 1; n <= last; ++n) {
        engine::Object* piece =
            engine::create_object(fmt::format("{}{}", name, n), &holder.transform());
        piece->add_component<engine::Renderer>();
        piece->set_active(false);
        parts.emplace_back(piece);
    }
    return parts;
}

}  // namespace

std::string skin_material_name(int skin) {
    return fmt::format("Skin{:02}", skin);
}

std::shared_ptr<engine::Material> skin_material(int skin) {
    std::shared_ptr<engine::Material> m = engine::find_material(skin_material_name(skin));
    if (!m) {
        m = std::make_shared<engine::Material>();
        m->name = skin_material_name(skin);
        engine::register_material(m);
    }
    return m;
}

void add_character_equipment(engine::Object& character) {
    // The equipment wakes with its lists filled, also when added outside a template.
    const engine::DeferredWake complete;
    engine::Object* holder = engine::create_object("Equipment", &character.transform());
    auto* equip = character.add_component<world::CharactorEquip>();
    equip->WeaponList = add_parts(*holder, "Weapon", 10);
    equip->CoatList = add_parts(*holder, "Coat", 4);
    equip->ArmorList = add_parts(*holder, "Armor", 14);
    equip->helmetList = add_parts(*holder, "Helmet", 5);
    for (int skin = 0; skin < kSkins; ++skin)
        equip->matItem.push_back(skin_material(skin));
    engine::Object* body = engine::create_object("Body", &character.transform());
    auto* render = body->add_component<engine::Renderer>();
    render->kind = engine::RendererKind::skinned_mesh;
    render->set_material(equip->matItem.front());
    equip->BodyRender = render;
}

}  // namespace scenes
