// The equipment visuals of a character: which pieces show and with which materials for each
// (slot, number) the server reports, the backpack marks of the local player's equipment,
// the numbers refused before anything changes, and template lists shorter than the tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "scenes/scenes.hpp"
#include "world/charactor_equip.hpp"
#include "world/items.hpp"

namespace {

using world::CharactorEquip;
using world::ItemType;
using enum world::ItemType;
using Marks = std::vector<std::pair<ItemType, bool>>;

// Sends item reports to one CharactorEquip through OnUpdateItem and checks what follows: the
// numbers GetItemInfo returns, the list objects left active, the material names and the marks sent
// through world::backpack_equip_mark(). SetUp builds the character and connects a listener that
// appends to `marks`; the helpers turn the lists into short strings that tables can compare with
// literals. The marks pile up in one vector, so a test that prepares a state first must clear them
// before the report it looks at. IsMine must be set before the reports whose marks are expected,
// because another player's equipment marks nothing.
class EquipmentTest : public ::testing::Test {
  protected:
    // Also called directly by the table test, once per case, so it must be able to run again on a
    // used fixture. It replaces the engine state and the character but does not empty `marks`.
    void SetUp() override {
        engine::testing::reset_engine();
        engine::set_log_echo(false);
        character = engine::create_object("Hero");
        scenes::add_character_equipment(*character);
        equip = character->get_component<CharactorEquip>();
        ASSERT_NE(equip, nullptr);
        // The handler writes into this fixture, so the connection is held in a member and not in a
        // local, which would end it on leaving SetUp.
        marking = world::backpack_equip_mark().connect([this](ItemType type, bool worn) {
            marks.emplace_back(type, worn);
            return true;
        });
    }

    // The shown elements of a list, as "1,2" ("-" for none).
    static std::string shown(const std::vector<engine::Ref<engine::Object>>& list) {
        std::string out;
        // Starts at 1 because the lists are indexed by item or piece number and 0 stands for
        // nothing worn. Element 0 may be an empty reference, as in the short lists below, and must
        // not be followed.
        for (std::size_t i = 1; i < list.size(); ++i) {
            // The comma depends on `out` and not on `i`, since hidden elements are skipped: with
            // only 3 and 4 active the result is "3,4".
            if (list[i]->active_self())
                out += (out.empty() ? "" : ",") + std::to_string(i);
        }
        return out.empty() ? "-" : out;
    }
    // What shows: "W<weapons> C<coat pieces> A<armour pieces> H<helmets>".
    std::string showing() const {
        return fmt::format("W{} C{} A{} H{}", shown(equip->WeaponList), shown(equip->CoatList),
                           shown(equip->ArmorList), shown(equip->helmetList));
    }
    // The skin number each piece of a list wears ("-" for its own material).
    std::string dressed(const std::vector<engine::Ref<engine::Object>>& list) const {
        // Hidden pieces are listed too, so a material that stays on after the piece is taken off
        // can still be seen. Each piece in the list needs a Renderer.
        std::string out;
        for (std::size_t i = 1; i < list.size(); ++i) {
            const std::string name = list[i]->get_component<engine::Renderer>()->material_name();
            std::string skin = "-";
            // The skin number is found by comparing names with those of the scene's skins. A piece
            // whose name matches none keeps "-", as the fourth piece of coat 4 does in "9,9,9,-".
            for (int s = 0; s < scenes::kSkins; ++s) {
                if (name == scenes::skin_material_name(s))
                    skin = std::to_string(s);
            }
            out += (i == 1 ? "" : ",") + skin;
        }
        return out;
    }
    std::string body() const { return equip->BodyRender->material_name(); }
    // Reads the slots in order: weapon, coat, armour, helmet, skin. {0, 0, 5, 0, 0} is therefore
    // armour 5 and nothing else.
    std::vector<int> worn() const {
        std::vector<int> out;
        for (int slot = 0; slot < world::kEquipSlots; ++slot)
            out.push_back(equip->GetItemInfo(slot));
        return out;
    }

    engine::Object* character = nullptr;
    CharactorEquip* equip = nullptr;
    Marks marks;
    // Declared after `marks`: members are destroyed in reverse order, so the connection ends
    // before the vector its handler fills.
    engine::Connection marking;
};

TEST_F(EquipmentTest, TheTemplateStartsWithNothingShownAndThePlainBody) {
    EXPECT_EQ(showing(), "W- C- A- H-");
    EXPECT_EQ(worn(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(body(), scenes::skin_material_name(0));
    // Slots just outside the range 0 to 4 read as 0, the same as an empty slot.
    EXPECT_EQ(equip->GetItemInfo(-1), 0);
    EXPECT_EQ(equip->GetItemInfo(5), 0);
    // The player characters' lists are as long as the tables.
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_warning), 0u);
}

// Each case prepares a state with `reports`, sends one more report and compares everything
// visible, so a side effect on another slot fails the case as well.
TEST_F(EquipmentTest, EachReportShowsItsPiecesAndMovesTheLocalPlayersMarks) {
    struct Case {
        const char* what;
        bool mine;
        // These go through OnUpdateItem like the last one, so the state before it is one that real
        // reports can reach.
        std::vector<std::pair<int, int>> reports;  // before the one looked at
        std::pair<int, int> report;
        std::vector<int> worn;
        const char* showing;
        const char* coat_dress;
        const char* armour_dress;
        // Compared in order: a swap first unmarks the old item and then marks the new one, as with
        // AXE1 false before AXE2 true.
        Marks marks;  // of the last report
    };
    // One "-" for each of the pieces 1 to 14, the state before any armour report has changed the
    // materials.
    const char* undressed_armour = "-,-,-,-,-,-,-,-,-,-,-,-,-,-";
    // Materials and visibility are expected separately. Armour 5 shows eight pieces but puts
    // material 1 on all fourteen, and taking a coat or an armour off hides the pieces without
    // giving back their old material. Armour 6 has a number and a material but no pieces and no
    // mark, so replacing it later has nothing to unmark.
    const Case cases[] = {
        {"axe 2 over axe 1",
         true,
         {{0, 1}},
         {0, 2},
         {2, 0, 0, 0, 0},
         "W2 C- A- H-",
         "-,-,-,-",
         undressed_armour,
         {{AXE1, false}, {AXE2, true}}},
        {"a sword",
         true,
         {},
         {0, 8},
         {8, 0, 0, 0, 0},
         "W8 C- A- H-",
         "-,-,-,-",
         undressed_armour,
         {{SWORD3, true}}},
        {"the weapon off",
         true,
         {{0, 8}},
         {0, 0},
         {0, 0, 0, 0, 0},
         "W- C- A- H-",
         "-,-,-,-",
         undressed_armour,
         {{SWORD3, false}}},
        {"coat 2: two pieces in material 0",
         true,
         {},
         {1, 2},
         {0, 2, 0, 0, 0},
         "W- C1,2 A- H-",
         "0,0,-,-",
         undressed_armour,
         {{COAT2, true}}},
        {"coat 4: three pieces in material 9, the fourth its own",
         true,
         {},
         {1, 4},
         {0, 4, 0, 0, 0},
         "W- C1,2,3,4 A- H-",
         "9,9,9,-",
         undressed_armour,
         {{COAT4, true}}},
        {"the coat off: nothing shown, no new mark",
         true,
         {{1, 3}},
         {1, 0},
         {0, 0, 0, 0, 0},
         "W- C- A- H-",
         "9,9,9,-",
         undressed_armour,
         {{COAT3, false}}},
        {"armour 1",
         true,
         {},
         {2, 1},
         {0, 0, 1, 0, 0},
         "W- C- A1,2,3,4 H-",
         "-,-,-,-",
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0",
         {{ARMOR1, true}}},
        {"armour 5",
         true,
         {},
         {2, 5},
         {0, 0, 5, 0, 0},
         "W- C- A5,6,7,8,9,10,13,14 H-",
         "-,-,-,-",
         "1,1,1,1,1,1,1,1,1,1,1,1,1,1",
         {{ARMOR5, true}}},
        {"armour 2 after armour 5",
         true,
         {{2, 5}},
         {2, 2},
         {0, 0, 2, 0, 0},
         "W- C- A3,4,5,6,7,8 H-",
         "-,-,-,-",
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0",
         {{ARMOR5, false}, {ARMOR2, true}}},
        {"armour 3 and 4 differ in material only",
         true,
         {{2, 3}},
         {2, 4},
         {0, 0, 4, 0, 0},
         "W- C- A5,6,7,8,9,10,11,12 H-",
         "-,-,-,-",
         "1,1,1,1,1,1,1,1,1,1,1,1,1,1",
         {{ARMOR3, false}, {ARMOR4, true}}},
        {"armour 6 is worn, shows nothing and marks nothing",
         true,
         {{2, 1}},
         {2, 6},
         {0, 0, 6, 0, 0},
         "W- C- A- H-",
         "-,-,-,-",
         "1,1,1,1,1,1,1,1,1,1,1,1,1,1",
         {{ARMOR1, false}}},
        {"off again after armour 6",
         true,
         {{2, 6}},
         {2, 0},
         {0, 0, 0, 0, 0},
         "W- C- A- H-",
         "-,-,-,-",
         "1,1,1,1,1,1,1,1,1,1,1,1,1,1",
         {}},
        {"helmet 3 over helmet 5",
         true,
         {{3, 5}},
         {3, 3},
         {0, 0, 0, 3, 0},
         "W- C- A- H3",
         "-,-,-,-",
         undressed_armour,
         {{HELMET5, false}, {HELMET3, true}}},
        {"a skin never marks",
         true,
         {{4, 2}},
         {4, 7},
         {0, 0, 0, 0, 7},
         "W- C- A- H-",
         "-,-,-,-",
         undressed_armour,
         {}},
        {"another player's axe 2 over axe 1",
         false,
         {{0, 1}},
         {0, 2},
         {2, 0, 0, 0, 0},
         "W2 C- A- H-",
         "-,-,-,-",
         undressed_armour,
         {}},
        {"another player's coat off",
         false,
         {{1, 4}},
         {1, 0},
         {0, 0, 0, 0, 0},
         "W- C- A- H-",
         "9,9,9,-",
         undressed_armour,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives the case a fresh character, so neither items nor materials from the case before
        // leak in. `equip` points to a new component afterwards, which is why IsMine is set after
        // this call.
        SetUp();
        equip->IsMine = c.mine;
        for (const auto& [slot, number] : c.reports)
            ASSERT_TRUE(equip->OnUpdateItem(slot, number));
        // Drops the marks of the preparing reports, along with any left by the previous case, so
        // that only those of the last report are compared.
        marks.clear();
        ASSERT_TRUE(equip->OnUpdateItem(c.report.first, c.report.second));
        EXPECT_EQ(worn(), c.worn);
        EXPECT_EQ(showing(), c.showing);
        EXPECT_EQ(dressed(equip->CoatList), c.coat_dress);
        EXPECT_EQ(dressed(equip->ArmorList), c.armour_dress);
        EXPECT_EQ(marks, c.marks);
    }
}

// A skin has two outcomes: one with a material changes the body, while one without still counts as
// taken but leaves the slot at 0 and the body as it was.
TEST_F(EquipmentTest, ASkinShowsOnTheBodyAndOneBeyondTheMaterialsLeavesTheSlotAtZero) {
    equip->IsMine = true;
    ASSERT_TRUE(equip->OnUpdateItem(world::kSkinSlot, 14));
    EXPECT_EQ(body(), scenes::skin_material_name(14));
    EXPECT_EQ(equip->GetItemInfo(world::kSkinSlot), 14);
    // kSkins is the first number without a material, since the materials count from 0. 255 is the
    // top of the range the slot accepts; 256 is refused in the next test.
    for (int beyond : {scenes::kSkins, 200, 255}) {
        SCOPED_TRACE(beyond);
        // Puts a known skin back on each pass, so the slot has to fall from 3 to 0 and the body
        // has a definite material to keep.
        ASSERT_TRUE(equip->OnUpdateItem(world::kSkinSlot, 3));
        // True although no material exists: the report is accepted, unlike the refused numbers
        // below, which return false and leave the slot alone.
        EXPECT_TRUE(equip->OnUpdateItem(world::kSkinSlot, beyond));
        EXPECT_EQ(equip->GetItemInfo(world::kSkinSlot), 0);
        EXPECT_EQ(body(), scenes::skin_material_name(3));
    }
    EXPECT_TRUE(marks.empty());
}

TEST_F(EquipmentTest, NumbersASlotCannotHoldAreRefusedBeforeAnythingChanges) {
    equip->IsMine = true;
    // All five slots get a number other than 0, so a refused report that cleared or replaced one
    // of them would show in the comparisons below.
    ASSERT_TRUE(equip->OnUpdateItem(0, 3));
    ASSERT_TRUE(equip->OnUpdateItem(1, 2));
    ASSERT_TRUE(equip->OnUpdateItem(2, 4));
    ASSERT_TRUE(equip->OnUpdateItem(3, 1));
    ASSERT_TRUE(equip->OnUpdateItem(4, 6));
    const std::vector<int> before = worn();
    const std::string showing_before = showing();
    const std::string armour_before = dressed(equip->ArmorList);
    const std::string body_before = body();
    marks.clear();
    // Emptied after the preparing reports, so the warnings counted below come from the refused
    // ones alone.
    engine::journal().clear();
    // The first four are limits or one past them: weapons end at 10, coats at 4, armour at 14 and
    // helmets at 5, so 11, 5, 15 and 6 are refused. The rest try slots outside 0 to 4, a negative
    // number, and 256, which would wrap to 0 in the 8-bit EquipSN entry if it were stored
    // unchecked.
    const std::pair<int, int> refused[] = {{0, 11}, {1, 5},  {2, 15}, {3, 6},  {0, 255},
                                           {5, 1},  {-1, 0}, {7, 0},  {0, -1}, {4, 256}};
    for (const auto& [slot, number] : refused) {
        SCOPED_TRACE(testing::Message() << slot << ":" << number);
        EXPECT_FALSE(equip->OnUpdateItem(slot, number));
    }
    EXPECT_EQ(worn(), before);
    EXPECT_EQ(showing(), showing_before);
    EXPECT_EQ(dressed(equip->ArmorList), armour_before);
    EXPECT_EQ(body(), body_before);
    EXPECT_TRUE(marks.empty());
    // One warning per refused report, ten here; a repeated or missing warning fails.
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_warning), std::size(refused));
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::log_warning,
                                           "CharactorEquip on Hero: slot 2 cannot hold item 15"));
}

TEST_F(EquipmentTest, ListsShorterThanTheTablesAreReportedOnceAndSkipped) {
    engine::journal().clear();
    engine::Object* poor = engine::create_object("Poor");
    CharactorEquip* e = nullptr;
    {
        // Holds back the component's waking until this block ends. The lists are checked on
        // waking, so they must be filled before then, or the warning would report them all as
        // empty.
        engine::DeferredWake wait;
        e = poor->add_component<CharactorEquip>();
        // Two weapons, two coat pieces, no armour or helmets, two materials.
        e->WeaponList = {engine::Ref<engine::Object>(), engine::create_object("W1"),
                         engine::create_object("W2")};
        e->CoatList = {engine::Ref<engine::Object>(), engine::create_object("C1"),
                       engine::create_object("C2")};
        // Coat pieces need a Renderer because coat 4 tries to change their material; the weapons
        // are only shown or hidden.
        for (const auto& piece : {e->CoatList[1], e->CoatList[2]})
            piece->add_component<engine::Renderer>();
        e->matItem = {std::make_shared<engine::Material>(), std::make_shared<engine::Material>()};
        e->matItem[0]->name = "plain";
        e->matItem[1]->name = "dark";
    }
    // Comparing the whole list of texts proves that there is a single warning covering all five
    // lists, not one per list.
    EXPECT_EQ(engine::journal().texts(engine::JournalKind::log_warning),
              std::vector<std::string>{
                  "CharactorEquip on Poor: WeaponList holds 3 of 11, CoatList holds 3 of 5, "
                  "ArmorList holds 0 of 15, helmetList holds 0 of 6, matItem holds 2 of 10; what "
                  "is missing is not shown"});
    e->IsMine = true;
    // Numbers the catalogue knows are worn; what the lists lack is not shown.
    EXPECT_TRUE(e->OnUpdateItem(0, 7));
    // Coat 4 calls for pieces 1 to 4, of which only 1 and 2 exist here; those two are shown and
    // the others passed over.
    EXPECT_TRUE(e->OnUpdateItem(1, 4));
    EXPECT_TRUE(e->OnUpdateItem(2, 5));
    EXPECT_TRUE(e->OnUpdateItem(3, 5));
    // The numbers are stored even where nothing can be shown for them. The last 0 is the skin
    // slot, not reported yet.
    EXPECT_EQ(e->EquipSN, (std::array<std::uint8_t, 5>{7, 4, 5, 5, 0}));
    // Weapon 7 lies beyond a list of three, and no other weapon is shown in its place.
    EXPECT_FALSE(e->WeaponList[1]->active_self());
    EXPECT_TRUE(e->CoatList[1]->active_self());
    EXPECT_TRUE(e->CoatList[2]->active_self());
    // Coat 4's material 9 is missing: the pieces keep theirs.
    EXPECT_EQ(e->CoatList[1]->get_component<engine::Renderer>()->material(), nullptr);
    // No body: a skin is taken all the same.
    EXPECT_TRUE(e->OnUpdateItem(4, 1));
    EXPECT_EQ(e->GetItemInfo(4), 1);
    // Marks follow the reported numbers and not the objects shown, so armour 5 and helmet 5 are
    // marked with empty lists. The skin adds none.
    EXPECT_EQ(marks, (Marks{{SWORD2, true}, {COAT4, true}, {ARMOR5, true}, {HELMET5, true}}));
}

}  // namespace
