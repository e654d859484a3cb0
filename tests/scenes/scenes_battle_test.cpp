// The scene builders: every build index, the battle maps' floor, the objects other parts
// find by name, and the templates the registry and the pool use.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/main_title.hpp"
#include "engine/animator.hpp"
#include "engine/log.hpp"
#include "engine/navigation.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "items/inven_manager.hpp"
#include "items/slot_pointer.hpp"
#include "record/save_data_mgr.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"
#include "world/cam_follow.hpp"
#include "world/charactor_equip.hpp"
#include "world/info_msg_manager.hpp"
#include "world/info_ui.hpp"
#include "world/network_obj.hpp"
#include "world/object_pool.hpp"
#include "world/object_state.hpp"
#include "world/spawn_ranges.hpp"
#include "world/target_ui.hpp"
#include "world/tip_list_manager.hpp"

namespace {

// Gives every test a reset engine with the scenes registered on it. The registration follows the
// reset, so it applies to the engine state that the test goes on to use.
class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::testing::reset_engine();
        scenes::register_all();
    }
    // A step added by a test may capture that test's local variables by reference. Left
    // registered, it would write to a dead variable at the next battle load in the same process.
    void TearDown() override { scenes::clear_battle_scene_steps(); }
    // ASSERT_TRUE returns from this helper only, so after a failed load the test is marked as
    // failed but its body carries on.
    static void load(int index) {
        ASSERT_TRUE(engine::runtime().load_scene_now(index));
        engine::testing::step_frames(1);
    }
};

TEST_F(SceneTest, EveryBuildIndexIsRegisteredUnderItsName) {
    const std::pair<int, const char*> scenes_by_index[] = {
        {0, "Start"},     {1, "Lobby"},       {2, "Battle"},    {3, "Tutorial1"},
        {4, "Tutorial2"}, {5, "BattleSmall"}, {6, "BattleCold"}};
    for (const auto& [index, name] : scenes_by_index) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine::scene_index(name), index);
        load(index);
        EXPECT_EQ(engine::active_scene().name(), name);
        // The scenes load in index order, so Tutorial1 follows Battle and Start's neighbours
        // precede it. The null expected there also proves that leaving a battle clears the
        // manager, not merely that other scenes never create one.
        const bool battle = index == 2 || index == 5 || index == 6;
        EXPECT_EQ(world::BattleManager::current.get() != nullptr, battle);
    }
}

TEST_F(SceneTest, FloorCoversEachMapExceptItsWaterAndRocks) {
    for (int index : {scenes::kBattleScene, scenes::kBattleSmallScene, scenes::kBattleColdScene}) {
        SCOPED_TRACE(index);
        load(index);
        const scenes::MapLayout map = scenes::map_layout(index);
        // With no width the loops below would not run, and with no water or rocks the comparison
        // would hold without testing either.
        ASSERT_GT(map.width, 0.0f);
        ASSERT_FALSE(map.water.empty());
        ASSERT_FALSE(map.rocks.empty());
        int floor = 0, water = 0, rock = 0;
        // Samples the map every 9 units from 1.5, so at 1.5, 10.5, 19.5 and so on, which keeps the
        // first row and column off the map's edge.
        for (float x = 1.5f; x < map.width; x += 9.0f) {
            for (float z = 1.5f; z < map.depth; z += 9.0f) {
                const world::FloorHit hit = world::cast_floor(x, z);
                bool in_water = false, on_rock = false;
                for (const auto& a : map.water)
                    in_water = in_water || a.contains(x, z);
                for (const auto& a : map.rocks)
                    on_rock = on_rock || a.contains(x, z);
                // Checked in both directions: a point in water or on rock must not count as floor,
                // and each other sampled point must.
                EXPECT_EQ(hit.on_floor, !in_water && !on_rock) << x << "," << z;
                if (hit.on_floor) {
                    ++floor;
                    EXPECT_FLOAT_EQ(hit.point.y, 0.0f);
                }
                // A bool adds 0 or 1, so this counts the sampled points that lie in water.
                water += in_water;
                rock += on_rock;
            }
        }
        // Guards the grid itself: if no sample fell on floor or in water, the comparison in the
        // loop would have shown nothing about that kind of ground.
        EXPECT_GT(floor, 0);
        EXPECT_GT(water, 0);
        // Outside the map a ray hits nothing and yields (x, 0, z).
        const world::FloorHit outside = world::cast_floor(map.width + 50.0f, -20.0f);
        EXPECT_FALSE(outside.hit_anything);
        EXPECT_EQ(outside.point, engine::Vector3(map.width + 50.0f, 0.0f, -20.0f));
    }
}

TEST_F(SceneTest, BattleSceneHoldsTheObjectsOtherPartsFindByName) {
    load(scenes::kBattleScene);
    for (const char* name : {"DieImage", "LoadingImage", "FullImage"}) {
        // Two of the three images are inactive at this point, so the search has to find inactive
        // objects too.
        engine::Object* o = scenes::find_scene_object(name);
        ASSERT_NE(o, nullptr) << name;
        // Only the loading image shows, while the session has no connection yet.
        EXPECT_EQ(o->active_self(), std::string_view(name) == "LoadingImage") << name;
    }
    // The battle session, the character sheet and the HUD are part of the scene.
    battle::CMainTitle* session = engine::find_object_of_type<battle::CMainTitle>(true);
    ASSERT_NE(session, nullptr);
    // Compares addresses: the session must refer to the very objects found by name, since showing
    // or hiding a different object would leave the one on screen unchanged.
    EXPECT_EQ(session->DieImage.get(), scenes::find_scene_object("DieImage"));
    EXPECT_EQ(session->LoadingImage.get(), scenes::find_scene_object("LoadingImage"));
    EXPECT_EQ(session->FullImage.get(), scenes::find_scene_object("FullImage"));
    EXPECT_NE(record::SaveDataMgr::current.get(), nullptr);
    EXPECT_NE(world::InfoMsgManager::current.get(), nullptr);
    EXPECT_NE(world::TipListManager::current.get(), nullptr);
    EXPECT_NE(engine::find_object_of_type<world::InfoUI>(true), nullptr);
    EXPECT_NE(engine::find_object_of_type<world::TargetFloor>(true), nullptr);
    engine::Object* hud = scenes::find_scene_object(scenes::kHudObject);
    ASSERT_NE(hud, nullptr);
    EXPECT_NE(hud->get_component<engine::Canvas>(), nullptr);
    // An unknown name gives null, which is what makes the name lookups above meaningful.
    EXPECT_EQ(scenes::find_scene_object("Nothing"), nullptr);

    world::BattleManager& bm = *world::BattleManager::current;
    ASSERT_NE(bm.skillBtn.get(), nullptr);
    ASSERT_NE(bm.camTrans.get(), nullptr);
    EXPECT_EQ(bm.camTrans->tag(), "MainCamera");
    EXPECT_TRUE(bm.playerTemplate.has_value());
    ASSERT_NE(world::ObjectPool::current.get(), nullptr);
    // The pool is addressed by position in the list of effect names, so the order of that list
    // matters. Each position must have at least one object ready as soon as the scene has loaded.
    for (std::size_t i = 0; i < scenes::effect_template_names().size(); ++i) {
        EXPECT_GT(world::ObjectPool::current->ready_count(static_cast<std::int32_t>(i)), 0u);
    }

    // The skill button presses reach the registry (nothing without a local player).
    bm.skillBtn->press();
}

TEST_F(SceneTest, FifteenMonsterTemplatesLoadByNameAndCarryWhatTheRegistryNeeds) {
    load(scenes::kBattleScene);
    const auto names = world::monster_template_names();
    // Also keeps the index in the loop within range: level 1 reads names[0] and level 15 reads
    // names[14].
    ASSERT_EQ(names.size(), 15u);
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE(level);
        // Goes through the resource lookup by name, so a template registered under a different
        // name than the list gives fails here.
        const engine::Template* t =
            engine::load_resource(names[static_cast<std::size_t>(level - 1)]);
        ASSERT_NE(t, nullptr);
        engine::Object* o = engine::instantiate(*t);
        ASSERT_NE(o, nullptr);
        auto* unit = o->get_component<world::NetworkObj>();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->ObjType, world::kKindMonster);
        EXPECT_NE(unit->m_Nav.get(), nullptr);
        EXPECT_NE(unit->animator.get(), nullptr);
        EXPECT_GT(unit->originSpeed, 0.0f);
        // Stops this test before the next line reads through a null pointer.
        ASSERT_NE(o->get_component<world::ObjectState>(), nullptr);
        EXPECT_NE(o->get_component<world::ObjectState>()->HpSlider.get(), nullptr);
        EXPECT_NE(o->tag(), "Enemy");
    }
}

// Unlike the monster and world object templates, this one comes without a NetworkObj, so code that
// instantiates it cannot expect to find one on it.
TEST_F(SceneTest, PlayerTemplateHasNoUnitComponentAndAPelvis) {
    load(scenes::kBattleScene);
    engine::Object* p = engine::instantiate(scenes::kPlayerTemplate);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->get_component<world::NetworkObj>(), nullptr);
    EXPECT_NE(p->get_component<world::ObjectState>(), nullptr);
    EXPECT_NE(p->tag(), "Enemy");
    EXPECT_NE(p->transform().find("BarbarianPelvis"), nullptr);
}

TEST_F(SceneTest, WorldObjectTemplatesCarryTheirMaterials) {
    load(scenes::kBattleScene);
    // Read at level - 1: level 1 has material 0, level 6 has 5, levels 7 and 8, the user objects,
    // have -1, and level 9 has 0 again. The table has nine entries, so raising kObjectLevels above
    // nine needs more of them, or the loop reads past the end.
    const int materials[] = {0, 1, 2, 3, 4, 5, -1, -1, 0};
    for (int level = 1; level <= scenes::kObjectLevels; ++level) {
        SCOPED_TRACE(level);
        engine::Object* o = engine::instantiate(scenes::object_template_name(level));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->get_component<world::ObjectState>()->hitItemType, materials[level - 1]);
        const auto* unit = o->get_component<world::NetworkObj>();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->ObjType,
                  level == 7 || level == 8 ? world::kKindUserObject : world::kKindResource);
        // World objects have no navigation agent, whereas every monster template must have one.
        EXPECT_EQ(unit->m_Nav.get(), nullptr);
    }
}

TEST_F(SceneTest, NameLabelsBubblesAndHitPointBarsTurnToTheCamera) {
    load(scenes::kBattleScene);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // What stands above each kind of unit, by template.
    const struct {
        std::string name;
        std::vector<std::string> pieces;
    } cases[] = {
        {std::string(scenes::kPlayerTemplate), {"HpBar", "IDText", "MsgText"}},
        {world::default_monster_template_name(1), {"HpBar"}},
        {world::default_monster_template_name(15), {"HpBar"}},
        {std::string(scenes::object_template_name(1)), {"HpBar"}},
        {std::string(scenes::object_template_name(7)), {"HpBar"}},
    };
    // Collects the pieces of all templates, so each camera view below is checked against all of
    // them in the same frame.
    std::vector<engine::Transform*> shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is turned by 120 degrees, so a label that merely kept its parent's rotation
        // would not match either camera view.
        engine::Object* o = engine::instantiate(c.name, engine::Vector3(100.0f, 0.0f, 100.0f),
                                                engine::euler(0.0f, 120.0f, 0.0f));
        ASSERT_NE(o, nullptr);
        for (const std::string& piece : c.pieces) {
            SCOPED_TRACE(piece);
            engine::Transform* t = o->transform().find(piece);
            ASSERT_NE(t, nullptr);
            EXPECT_NE(t->object().get_component<world::BillBoard>(), nullptr);
            t->object().set_active(true);  // as a hit or a line shows it
            shown.push_back(t);
        }
    }
    // Two views are needed: a piece that turned to the camera once and then stayed put would pass
    // the first and fail the second.
    for (const engine::Quaternion& view :
         {engine::euler(30.0f, 45.0f, 0.0f), engine::euler(10.0f, 200.0f, 0.0f)}) {
        camera->transform().set_rotation(view);
        // The pieces turn during a frame, so one has to run between moving the camera and
        // comparing.
        engine::testing::step_frames(1);
        // Compares rotations in world space, so the parent's own turn must have been cancelled
        // out. The small tolerance allows for rounding in the quaternion arithmetic.
        for (engine::Transform* t : shown)
            EXPECT_LT(engine::angle(t->rotation(), camera->transform().rotation()), 0.01f)
                << t->object().name();
    }
}

TEST_F(SceneTest, ExtraStepsRunInEveryBattleScene) {
    std::vector<int> built;
    // The step receives the scene under construction and its build index. It holds a reference to
    // the local list, so it must not outlive this test.
    scenes::add_battle_scene_step([&](engine::Scene& scene, int index) {
        built.push_back(index);
        scene.create_object("Added");
    });
    // The lobby comes first to show that steps are left out there: if they ran in every scene, the
    // list would hold two indices instead of one.
    load(scenes::kLobbyScene);
    load(scenes::kBattleColdScene);
    EXPECT_EQ(built, std::vector<int>{scenes::kBattleColdScene});
    // An object made by a step becomes part of the loaded scene and is found by name like the
    // built-in ones.
    EXPECT_NE(scenes::find_scene_object("Added"), nullptr);
}

TEST_F(SceneTest, LeavingABattleSceneClearsItsRegistry) {
    load(scenes::kBattleScene);
    world::BattleManager& bm = *world::BattleManager::current;
    bm.AddMonster(1, 5, 5, -1, {250, 0, 400}, 1);
    // A Ref can still be tested after its object has gone, where a plain pointer would dangle. It
    // is checked before the scene change as well, so the later null cannot come from a monster
    // that was never added.
    engine::Ref<world::NetworkObj> unit(bm.FindUser(1));
    ASSERT_TRUE(unit);
    // From here on bm refers to the manager of the scene that was left and must not be used.
    load(scenes::kLobbyScene);
    EXPECT_FALSE(unit);
    EXPECT_EQ(world::BattleManager::current.get(), nullptr);
    EXPECT_EQ(world::ObjectPool::current.get(), nullptr);
}

TEST_F(SceneTest, EachBattleHasItsBackpackWithSixteenSlotsBoundToThePointer) {
    for (int index : {scenes::kBattleScene, scenes::kBattleSmallScene, scenes::kBattleColdScene}) {
        SCOPED_TRACE(index);
        load(index);
        items::InvenManager* bag = items::InvenManager::current.get();
        ASSERT_NE(bag, nullptr);
        EXPECT_EQ(&bag->object(), scenes::find_scene_object(scenes::kBackpackObject));
        // Keeps the child lookups in the loops below within range.
        ASSERT_EQ(bag->transform().child_count(), 16u);
        EXPECT_EQ(bag->open_slots(), 6);
        ASSERT_NE(bag->audio.get(), nullptr);
        EXPECT_EQ(bag->audio->clip()->name, scenes::kBackpackClip);
        // One icon of its own per item type.
        ASSERT_EQ(bag->ImageArray.size(), static_cast<std::size_t>(world::kItemTypes));
        // A set drops duplicates, so equal sizes mean that no two item types share an icon.
        std::set<std::string> icons(bag->ImageArray.begin(), bag->ImageArray.end());
        EXPECT_EQ(icons.size(), bag->ImageArray.size());
        for (std::size_t i = 0; i < 16; ++i) {
            const engine::Object& o = bag->transform().child(i)->object();
            const auto* slot = o.get_component<items::itemSlot>();
            ASSERT_NE(slot, nullptr) << i;
            // The position among the children must equal the slot's own index, since code may
            // reach a slot by either.
            EXPECT_EQ(slot->SlotIndex, static_cast<int>(i));
            EXPECT_NE(o.get_component<items::SlotPointer>(), nullptr) << i;
            EXPECT_NE(slot->m_ItemImage.get(), nullptr);
            EXPECT_NE(slot->m_ItemText.get(), nullptr);
            EXPECT_NE(slot->m_NameText.get(), nullptr);
            ASSERT_NE(slot->EquipIcon.get(), nullptr);
            EXPECT_FALSE(slot->EquipIcon->active_self());
        }
        // A finger lands on the slot it touches.
        engine::EventSystem* pointer = engine::EventSystem::current();
        ASSERT_NE(pointer, nullptr);
        // With six slots open at the start, 0 and 5 are the first and the last of them.
        for (std::size_t i : {std::size_t{0}, std::size_t{5}}) {
            // Corners 0 and 2 lie diagonally opposite, so their average is the centre of the slot:
            // (10, 20) and (50, 60) would give (30, 40).
            const auto corners = bag->transform()
                                     .child(i)
                                     ->object()
                                     .get_component<engine::RectTransform>()
                                     ->world_corners();
            const engine::Object* hit = pointer->raycast(
                {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f});
            ASSERT_NE(hit, nullptr);
            // The ray may hit a picture or a text inside the slot, so the slot component is looked
            // for upwards from the object that was hit.
            EXPECT_EQ(hit->get_component_in_parent<items::itemSlot>()->SlotIndex,
                      static_cast<int>(i));
        }
    }
}

TEST_F(SceneTest, PlayerCharactersWearTheirEquipment) {
    // No scene is loaded in this test: the player template has to exist from the registration in
    // SetUp alone.
    const engine::Template* t = engine::find_template(scenes::kPlayerTemplate);
    ASSERT_NE(t, nullptr);
    engine::Object* player = engine::instantiate(*t);
    ASSERT_NE(player, nullptr);
    const auto* equip = player->get_component<world::CharactorEquip>();
    ASSERT_NE(equip, nullptr);
    EXPECT_EQ(equip->WeaponList.size(), world::CharactorEquip::kWeaponModels);
    EXPECT_EQ(equip->CoatList.size(), world::CharactorEquip::kCoatPieces);
    EXPECT_EQ(equip->ArmorList.size(), world::CharactorEquip::kArmorPieces);
    EXPECT_EQ(equip->helmetList.size(), world::CharactorEquip::kHelmetModels);
    EXPECT_EQ(equip->matItem.size(), static_cast<std::size_t>(scenes::kSkins));
    // Walks over pointers to the four lists, so the same rules apply to each without copying any.
    for (const auto* list :
         {&equip->WeaponList, &equip->CoatList, &equip->ArmorList, &equip->helmetList}) {
        EXPECT_FALSE((*list)[0]);  // nothing worn has no model
        // The models must exist but stay hidden, so a new character shows no equipment until
        // something is put on. Index 0 is the empty place, which is why the loop starts at 1.
        for (std::size_t i = 1; i < list->size(); ++i) {
            ASSERT_TRUE((*list)[i]);
            EXPECT_FALSE((*list)[i]->active_self());
            EXPECT_NE((*list)[i]->get_component<engine::Renderer>(), nullptr);
        }
    }
    // A skin number is used directly as an index into matItem, so the materials must stand in that
    // order.
    for (int skin = 0; skin < scenes::kSkins; ++skin)
        EXPECT_EQ(equip->matItem[static_cast<std::size_t>(skin)]->name,
                  scenes::skin_material_name(skin));
    ASSERT_NE(equip->BodyRender.get(), nullptr);
    EXPECT_EQ(equip->BodyRender->kind, engine::RendererKind::skinned_mesh);
    // A new character starts with the first skin, and the renderer must use the same material
    // object as the list.
    EXPECT_EQ(equip->BodyRender->material(), equip->matItem[0]);
    EXPECT_FALSE(equip->IsMine);
}

}  // namespace
