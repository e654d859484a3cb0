// The battle scenes' craft panel at the left of the HUD: the list of craft buttons (a column
// that a layout keeps in order), the countdown text above it, and the recipe guide window
// with one product button per recipe and its ingredient icons in a row.

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "items/craft_guide_manager.hpp"
#include "items/craft_manager.hpp"
#include "items/craft_recipes.hpp"
#include "scenes/battle_parts.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_parts.hpp"

namespace scenes {

namespace {

constexpr engine::Vector2 kButtonSize{160.0f, 60.0f};
constexpr engine::Vector2 kIconSize{48.0f, 48.0f};
// Distance between the tops of neighbouring craft buttons: 60 of height and a gap of 6.
constexpr float kButtonStep = 66.0f;
// Shared by the guide's product grid and its ingredient row; icons 48 wide leave 22 between them.
constexpr float kIconStep = 70.0f;
// Sets the wrap of the product grid and the window's width together: 9 * 70 + 40 = 670, which
// leaves a margin of 20 on each side of the grid cells.
constexpr int kGuideColumns = 9;

// Places the live children of its object one after another along `step`, from the top left.
class ListLayout : public engine::Component {
  public:
    // The default runs down a column, since y grows upwards; the guide's ingredient row replaces
    // it with a step to the right.
    engine::Vector2 step{0.0f, -kButtonStep};

    // Recomputes every place from the current children on each call, so whoever adds or removes a
    // child need not tell the layout. It also means that a position set elsewhere on a child is
    // overwritten here.
    void late_update() override {
        int index = 0;
        for (engine::Transform* child : transform().children()) {
            // Skipped before index advances, so a dead child still in the list leaves no gap.
            if (child == nullptr || !child->alive())
                continue;
            if (auto* rect = child->object().get_component<engine::RectTransform>()) {
                // Both anchors go to the parent's top left corner, which makes the position below
                // an offset from that corner whatever anchors the child was built with.
                rect->set_anchors(engine::Vector2(0.0f, 1.0f), engine::Vector2(0.0f, 1.0f));
                // Half the child's size is added to get from its corner to its centre. For the
                // second 160 by 60 button: (0, -66) + (80, -30) = (80, -96), so its top edge lies
                // at -66.
                rect->set_anchored_position(step * static_cast<float>(index) +
                                            engine::Vector2(rect->size().x, -rect->size().y) *
                                                0.5f);
            }
            // A child without a RectTransform is not moved but still uses up a place.
            ++index;
        }
    }
};

engine::Object* add_child(engine::Scene& scene, std::string_view name, engine::Object& parent) {
    return scene.create_object(name, &parent.transform());
}

// One craft button: its frame takes the tap, the product's icon and name lie on it.
engine::Object* build_craft_button() {
    // Like the ingredient icon, built with no parent because it is made through a Template; the
    // zero position given to the root only stands until ListLayout places it in the list.
    engine::Object* o = engine::create_object(kCraftButtonObject);
    add_rect(*o, engine::Vector2(0.0f, 1.0f), engine::Vector2(0.0f), kButtonSize);
    o->add_component<engine::Image>()->set_sprite("craft_button");
    auto* button = o->add_component<engine::Button>();
    auto* slot = o->add_component<items::CraftSlot>();
    engine::Object* icon = engine::create_object("Icon", &o->transform());
    // The icon covers the left 48 units of the button and the name the right 100, which leaves 12
    // free between them at a width of 160.
    add_rect(*icon, engine::Vector2(0.0f, 0.5f), engine::Vector2(kIconSize.x * 0.5f, 0.0f),
             kIconSize);
    slot->Btnimage = icon->add_component<engine::Image>();
    // Icon and name are taken out of hit testing so that the pointer reaches the frame's image
    // beneath them.
    slot->Btnimage->set_raycast_target(false);
    engine::Object* name = engine::create_object("Name", &o->transform());
    add_rect(*name, engine::Vector2(1.0f, 0.5f), engine::Vector2(-50.0f, 0.0f),
             engine::Vector2(100.0f, 40.0f));
    slot->Btntext = name->add_component<engine::Text>();
    slot->Btntext->set_raycast_target(false);
    bind_click(*button, *slot, [](items::CraftSlot& s) { s.OnClick(); });
    return o;
}

// One ingredient icon: the material's icon on its root, the count in a child.
engine::Object* build_ingredient_icon() {
    engine::Object* o = engine::create_object("CraftIcon");
    add_rect(*o, engine::Vector2(0.0f, 1.0f), engine::Vector2(0.0f), kIconSize);
    o->add_component<engine::Image>();
    o->add_component<items::CraftIcon>();
    engine::Object* count = engine::create_object("Count", &o->transform());
    // Centred 10 below the icon's bottom edge with a height of 20, the count hangs directly under
    // the icon. Together they take 48 + 20 = 68, which fits the 70 high ingredient row.
    add_rect(*count, engine::Vector2(0.5f, 0.0f), engine::Vector2(0.0f, -10.0f),
             engine::Vector2(kIconSize.x, 20.0f));
    count->add_component<engine::Text>()->set_raycast_target(false);
    return o;
}

void build_craft_list(engine::Scene& scene, engine::Object& hud) {
    engine::Object* panel = add_child(scene, kCraftPanelObject, hud);
    // The panel is 180 wide with its centre 110 from the left edge, so it starts 20 inside the
    // HUD. Its height is nine button steps plus 60 for the timer and spacing.
    add_rect(*panel, engine::Vector2(0.0f, 0.5f), engine::Vector2(110.0f, 0.0f),
             engine::Vector2(kButtonSize.x + 20.0f, 9 * kButtonStep + 60.0f));
    engine::Object* timer = add_child(scene, "Timertext", *panel);
    add_rect(*timer, engine::Vector2(0.5f, 1.0f), engine::Vector2(0.0f, -15.0f),
             engine::Vector2(kButtonSize.x, 30.0f));
    engine::Object* content = add_child(scene, "ContantList", *panel);
    // Moved down by 15 to make room for the timer: in a panel 654 high the timer takes the top 30,
    // then 15 stay free above the list and 15 below it.
    add_rect(*content, engine::Vector2(0.5f, 0.5f), engine::Vector2(0.0f, -15.0f),
             engine::Vector2(kButtonSize.x, 9 * kButtonStep));
    content->add_component<ListLayout>();

    // The fields are filled only after the component is added, which relies on the DeferredWake
    // held by build_battle_craft to keep the manager from waking with them unset.
    auto* crafts = panel->add_component<items::CraftManager>();
    crafts->Timertext = timer->add_component<engine::Text>();
    crafts->ContantList = engine::Ref<engine::Transform>(&content->transform());
    crafts->buttonTemplate = engine::Template{std::string(kCraftButtonObject), build_craft_button};
}

void build_craft_guide(engine::Scene& scene, engine::Object& hud) {
    // A child of the HUD and not of the window, so it can still be pressed while the window is
    // hidden.
    engine::Object* open = add_child(scene, "RecipeGuideButton", hud);
    add_rect(*open, engine::Vector2(0.0f, 0.0f), engine::Vector2(60.0f, 260.0f),
             engine::Vector2(100.0f, 50.0f));
    open->add_component<engine::Image>()->set_sprite("recipe_guide");
    auto* open_button = open->add_component<engine::Button>();

    engine::Object* window = add_panel(scene, kCraftGuideObject, hud.transform(), false);
    add_rect(*window, engine::Vector2(0.5f, 0.5f), engine::Vector2(0.0f),
             engine::Vector2(kGuideColumns * kIconStep + 40.0f, 560.0f));
    window->add_component<engine::Image>()->set_sprite("guide_window");
    click_shows(*open_button, *window);
    engine::Button* close = add_ui_button(scene, kCloseButtonObject, window->transform());
    add_rect(close->object(), engine::Vector2(1.0f, 1.0f), engine::Vector2(-30.0f),
             engine::Vector2(50.0f, 50.0f));
    click_shows(*close, *window, false);

    auto* guide = window->add_component<items::CraftGuideManager>();
    engine::Object* icon = add_child(scene, "IconImage", *window);
    add_rect(*icon, engine::Vector2(0.0f, 1.0f), engine::Vector2(70.0f, -250.0f),
             engine::Vector2(96.0f, 96.0f));
    guide->IconImage = icon->add_component<engine::Image>();
    engine::Text* title = add_ui_text(scene, "Titletext", window->transform());
    add_rect(title->object(), engine::Vector2(0.5f, 1.0f), engine::Vector2(60.0f, -220.0f),
             engine::Vector2(400.0f, 40.0f));
    guide->Titletext = title;
    engine::Text* text = add_ui_text(scene, "Contanttext", window->transform());
    add_rect(text->object(), engine::Vector2(0.5f, 1.0f), engine::Vector2(60.0f, -300.0f),
             engine::Vector2(400.0f, 100.0f));
    guide->Contanttext = text;
    engine::Object* icons = add_child(scene, "Iconlist", *window);
    // As wide as nine icon steps, so up to nine different ingredients fit in the row.
    add_rect(*icons, engine::Vector2(0.5f, 0.0f), engine::Vector2(0.0f, 80.0f),
             engine::Vector2(kGuideColumns * kIconStep, kIconStep));
    // With no vertical part in the step the icons stay in a single row; ListLayout does not wrap.
    icons->add_component<ListLayout>()->step = engine::Vector2(kIconStep, 0.0f);
    guide->Iconlist = engine::Ref<engine::Transform>(&icons->transform());
    guide->iconTemplate = engine::Template{"CraftIcon", build_ingredient_icon};

    // One product button per recipe, in the table's order, three rows at the top.
    int index = 0;
    for (const items::Recipe& recipe : items::recipes()) {
        // The item type decides the button's name, icon and click, while the running index decides
        // only its place. Reordering the recipes therefore moves the buttons without changing what
        // each one opens.
        const int type = world::item_index(recipe.product);
        engine::Button* product =
            add_ui_button(scene, craft_guide_button_object(type), window->transform());
        product->object().get_component<engine::Image>()->set_sprite(item_icon_name(type));
        const float column = static_cast<float>(index % kGuideColumns);
        // Integer division comes before the cast, so the row is whole. Index 10 gives column 1 and
        // row 1, and a centre at (70 * 1.5 + 20, -70 * 1.5 - 20) = (125, -125).
        const float row = static_cast<float>(index / kGuideColumns);
        add_rect(
            product->object(), engine::Vector2(0.0f, 1.0f),
            engine::Vector2(kIconStep * (column + 0.5f) + 20.0f, -kIconStep * (row + 0.5f) - 20.0f),
            kIconSize);
        // type is captured by value because the click comes long after this pass of the loop has
        // ended.
        bind_click(*product, *guide, [type](items::CraftGuideManager& g) { g.OnClick(type); });
        ++index;
    }
}

}  // namespace

// Names a product button by item type, padded to two digits: 7 gives "Guide07". The builder above
// takes its names from here, so code that looks a button up should do the same.
std::string craft_guide_button_object(int item_type) {
    return fmt::format("Guide{:02}", item_type);
}

void build_battle_craft(engine::Scene& scene, engine::Object& hud) {
    // The panel wakes complete, templates and all, also when built outside a scene builder.
    const engine::DeferredWake complete;
    // Both calls must finish while complete is still in scope, since each adds its manager first
    // and fills in its references afterwards.
    build_craft_list(scene, hud);
    build_craft_guide(scene, hud);
}

}  // namespace scenes
