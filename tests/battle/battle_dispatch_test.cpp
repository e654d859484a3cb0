// The dispatcher of the battle server's messages: the effect of every message form, the kill
// rewards, and hostile bodies (truncated, huge counts, out-of-range values).

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/dispatcher_rewards.hpp"
#include "battle_fixture.hpp"
#include "items/backpack_fixture.hpp"
#include "items/craft_manager.hpp"
#include "items/quest_manager.hpp"
#include "world/charactor_equip.hpp"
#include "world/items.hpp"
#include "world/object_pool.hpp"
#include "world/weather.hpp"

namespace {

using namespace battle_test;

constexpr std::int32_t kMe = 5;
constexpr std::int32_t kGoblin = 100;  // a monster of level 3
constexpr std::int32_t kRival = 101;   // another player of level 4
constexpr std::int32_t kTree = 102;    // a world resource
constexpr std::int32_t kFire = 103;    // a bonfire (player-built, level 7)

// Every call the session makes into the items side of the game (the backpack and trophies),
// as text; the countdown is read from the craft manager.
struct Calls {
    std::vector<std::string> log;
    std::vector<engine::Connection> connections;

    void install() {
        connections.push_back(
            world::trophy_award().connect([this](std::int32_t t) { add("trophy", t); }));
    }
    // Trophies won through the scene's quest manager (the kill trophies come to it directly,
    // the ranking panel's through world::trophy_award, which it takes when it wakes).
    void listen(items::QuestManager& quests) {
        connections.push_back(
            quests.events.trophy_won.connect([this](int t) { add("trophy", t); }));
    }
    // Items reaching the scene's backpack.
    void listen(items::InvenManager& bag) {
        connections.push_back(bag.events.arrived.connect(
            [this](world::ItemType type, std::int64_t added, std::int64_t) {
                add("item", world::item_index(type), std::to_string(added));
            }));
    }
    void add(const char* what, std::int32_t n, const std::string& extra = {}) {
        std::string line = std::string(what) + " " + std::to_string(n);
        if (!extra.empty())
            line += " " + extra;
        log.push_back(line);
    }
};

// The numbers a unit wears in its five slots.
std::vector<int> worn(const world::NetworkObj* unit) {
    const world::CharactorEquip* e = unit->get_component<world::CharactorEquip>();
    return {e->GetItemInfo(0), e->GetItemInfo(1), e->GetItemInfo(2), e->GetItemInfo(3),
            e->GetItemInfo(4)};
}

std::size_t warnings_with(std::string_view text) {
    std::size_t n = 0;
    for (const std::string& line : engine::journal().texts(engine::JournalKind::log_warning))
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

class DispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<LoopbackServer>();
        fresh_engine(server->port());
        calls.install();
        scene = std::make_unique<BattleScene>();
        // Players carry a bubble and a name label; the HUD has its ranking panel and minimap,
        // the map its weather.
        scene->registry->playerTemplate =
            backpack_test::equipped(BattleScene::chatting_template("Player"));
        bag = backpack_test::add_backpack();
        ASSERT_NE(bag, nullptr);
        calls.listen(*bag);
        quests = engine::create_object("QuestManager")->add_component<items::QuestManager>();
        calls.listen(*quests);
        crafts = engine::create_object("Crafts")->add_component<items::CraftManager>();
        panels = std::make_unique<RankingPanels>();
        weather = engine::create_object("Weather")->add_component<world::Weather>();
        ASSERT_TRUE(
            pump_until(server.get(), [&] { return !server->received(id::PROGRAM_VER).empty(); }));
        send(id::ROOM_CONNECT_OK, Body().i32(kMe));
        send(id::USERINFO, unit_info(kMe, 1, 100, 100, 100.0f, 100.0f, -1, 3));
        send(id::USERINFO, unit_info(kGoblin, 0, 30, 30, 110.0f, 100.0f, -1, 3));
        send(id::USERINFO, unit_info(kRival, 1, 80, 80, 120.0f, 100.0f, -1, 4));
        send(id::USERINFO, unit_info(kTree, 2, 50, 50, 90.0f, 100.0f, -1, 1));
        send(id::USERINFO, unit_info(kFire, 3, 20, 20, 95.0f, 95.0f, -1, 7));
        ASSERT_NE(unit(kMe), nullptr);
        ASSERT_NE(unit(kGoblin), nullptr);
        ASSERT_NE(unit(kRival), nullptr);
        ASSERT_NE(unit(kTree), nullptr);
        ASSERT_NE(unit(kFire), nullptr);
        // This goblin talks too.
        battle::add_player_chat(unit(kGoblin)->object());
        calls.log.clear();
        server->clear();
        exp_before = stored_experience();
    }

    void send(std::int16_t id, const Body& b = Body()) { deliver(*scene->session, id, b); }
    void send_raw(const std::vector<std::uint8_t>& frame_bytes) {
        Kestrel::CPacket msg(frame_bytes, {});
        scene->session->on_recv(msg);
    }
    world::NetworkObj* unit(std::int32_t sn) const { return scene->registry->FindUser(sn); }
    battle::Chatting* chat(std::int32_t sn) const {
        return unit(sn)->get_component<battle::Chatting>();
    }
    std::vector<Sent> sent(std::int16_t id) {
        advance(server.get(), 0.02f);
        pump_until(
            server.get(), [] { return false; }, 30);
        return server->received(id);
    }
    // Experience the local player gained since the last look.
    std::int64_t exp_gained() {
        const std::int64_t now = stored_experience();
        const std::int64_t gained = now - exp_before;
        exp_before = now;
        return gained;
    }
    // Nothing of what the messages could do happened: no call to the items side, no
    // experience, no ranking row or marker, no game time, no bubble or name shown, nothing
    // worn.
    void expect_nothing_happened() {
        EXPECT_TRUE(calls.log.empty());
        EXPECT_FALSE(crafts->counting());
        EXPECT_EQ(crafts->EndTimer, 0);
        EXPECT_EQ(worn(unit(kRival)), (std::vector<int>{0, 0, 0, 0, 0}));
        EXPECT_EQ(exp_gained(), 0);
        EXPECT_TRUE(panels->rows().empty());
        EXPECT_TRUE(panels->markers().empty());
        EXPECT_EQ(panels->panel->Point, 0);
        EXPECT_EQ(panels->panel->Kill, 0);
        EXPECT_FLOAT_EQ(weather->GameTimer, 0.0f);
        for (std::int32_t sn : {kMe, kGoblin, kRival}) {
            EXPECT_FALSE(chat(sn)->MsgText->object().active_self()) << sn;
            EXPECT_FALSE(chat(sn)->IDText->object().active_self()) << sn;
        }
    }

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<BattleScene> scene;
    std::unique_ptr<RankingPanels> panels;
    world::Weather* weather = nullptr;
    items::InvenManager* bag = nullptr;
    items::QuestManager* quests = nullptr;
    items::CraftManager* crafts = nullptr;
    Calls calls;
    std::int64_t exp_before = 0;
};

TEST_F(DispatchTest, UnitCreationByKind) {
    EXPECT_EQ(unit(kMe), scene->registry->myPlayer.get());
    EXPECT_EQ(unit(kGoblin)->ObjType, 0);
    EXPECT_EQ(unit(kGoblin)->m_Level, 3);
    EXPECT_EQ(unit(kRival)->ObjType, 1);
    EXPECT_EQ(unit(kTree)->ObjType, 2);
    EXPECT_EQ(unit(kFire)->ObjType, 3);
    EXPECT_EQ(unit(kGoblin)->objstate->currentHp, 30);
    // Any other kind creates nothing but still clears the pending request.
    scene->session->UserInfoReq(400, {100.0f, 0.0f, 101.0f});
    ASSERT_TRUE(scene->session->userlistFind(400));
    send(id::USERINFO, unit_info(400, 4, 1, 1, 100.0f, 101.0f, -1, 1));
    send(id::USERINFO, unit_info(401, -1, 1, 1, 100.0f, 101.0f, -1, 1));
    EXPECT_FALSE(scene->session->userlistFind(400));
    EXPECT_EQ(unit(400), nullptr);
    EXPECT_EQ(unit(401), nullptr);
}

TEST_F(DispatchTest, MovesTargetsAndRemovals) {
    world::NetworkObj* goblin = unit(kGoblin);
    send(id::MOVING_USER, Body().i32(kGoblin).f32(130.0f).f32(140.0f));
    EXPECT_FLOAT_EQ(goblin->m_Nav->destination().x, 130.0f);
    EXPECT_FLOAT_EQ(goblin->m_Nav->destination().z, 140.0f);

    // A move keeps a player whose removal countdown runs; an array move does not cancel it.
    world::NetworkObj* rival = unit(kRival);
    send(id::USEROBJ_OUT, Body().i32(kRival));
    EXPECT_TRUE(rival->DeadMode);
    send(id::MOVING_USER_ARRAY, Body().i32(1).i32(kRival).f32(121.0f).f32(100.0f));
    EXPECT_TRUE(rival->DeadMode);
    send(id::MOVING_USER, Body().i32(kRival).f32(122.0f).f32(100.0f));
    EXPECT_FALSE(rival->DeadMode);
    send(id::USEROBJ_OUT, Body().i32(kGoblin));  // only players count down
    EXPECT_FALSE(goblin->DeadMode);

    // Targets: a known unit, an unknown one (unchanged), -1 (cleared).
    send(id::ATTACKSTART, Body().i32(kGoblin).i32(kMe));
    EXPECT_EQ(goblin->target.get(), &unit(kMe)->transform());
    send(id::ATTACKSTART, Body().i32(kGoblin).i32(999));
    EXPECT_EQ(goblin->target.get(), &unit(kMe)->transform());
    send(id::ATTACKSTART, Body().i32(kGoblin).i32(-1));
    EXPECT_EQ(goblin->target.get(), nullptr);

    // A player that left vanishes at once.
    const engine::Ref<engine::Object> body(&rival->object());
    send(id::ROOM_EXIT_OTHER, Body().i32(kRival));
    EXPECT_EQ(unit(kRival), nullptr);
    EXPECT_FALSE(body);
}

TEST_F(DispatchTest, HitPoints) {
    world::ObjectState* goblin = unit(kGoblin)->objstate.get();
    // SETHP waits for the hit moment.
    send(id::SETHP, Body().i32(kGoblin).i32(12));
    EXPECT_EQ(goblin->currentHp, 30);
    EXPECT_EQ(goblin->damageList, std::vector<std::int32_t>{12});
    // A level-7 bonfire shows it at once.
    send(id::SETHP, Body().i32(kFire).i32(9));
    EXPECT_EQ(unit(kFire)->objstate->currentHp, 9);
    // SETHP_ARRAY and HPUP apply at once, rows for unknown units skipped.
    send(id::SETHP_ARRAY, Body().i32(3).i32(kGoblin).i32(20).i32(999).i32(1).i32(kTree).i32(44));
    EXPECT_EQ(goblin->currentHp, 20);
    EXPECT_TRUE(goblin->damageList.empty());
    EXPECT_EQ(unit(kTree)->objstate->currentHp, 44);
    send(id::HPUP, Body().i32(kMe).i32(60));
    EXPECT_EQ(unit(kMe)->objstate->currentHp, 60);
    send(id::HPUP, Body().i32(kMe).i32(60));  // the same value: healing effect, no change
    EXPECT_EQ(unit(kMe)->objstate->currentHp, 60);
    send(id::SETHP_ARRAY, Body().i32(0).i32(kGoblin).i32(1));  // count 0 reads no rows
    send(id::SETHP_ARRAY, Body().i32(-4).i32(kGoblin).i32(1));
    EXPECT_EQ(goblin->currentHp, 20);
}

TEST_F(DispatchTest, HitPointsShownAtOnceHealWhenNotLowerAndHurtWhenLower) {
    // The hit effects by number, pooled as the battle scene pools them.
    const std::vector<std::string> effects = {"Dmgtx", "HitNormal", "HitArea", "Heal", "HitSkill"};
    for (const std::string& name : effects)
        engine::register_template(name, [name] { return engine::create_object(name); });
    auto* pool = engine::create_object("Pool")->add_component<world::ObjectPool>();
    pool->templates = effects;
    pool->awake();
    ASSERT_EQ(world::ObjectPool::current.get(), pool);
    world::ObjectState* goblin = unit(kGoblin)->objstate.get();
    const auto shown = [&](std::string_view effect) {
        std::size_t n = 0;
        for (const engine::Transform* t : goblin->transform().children())
            n += t->alive() && t->object().active_self() && t->object().name() == effect ? 1 : 0;
        return n;
    };
    struct Case {
        const char* name;
        std::int16_t message;
        std::int32_t hp;  // against 30 shown
        const char* effect;
    };
    for (const Case& c : {Case{"HPUP, the same value", id::HPUP, 30, "Heal"},
                          Case{"HPUP, higher", id::HPUP, 45, "Heal"},
                          Case{"HPUP, lower by one", id::HPUP, 29, "HitArea"},
                          Case{"SETHP_ARRAY, the same value", id::SETHP_ARRAY, 30, "Heal"},
                          Case{"SETHP_ARRAY, higher", id::SETHP_ARRAY, 31, "Heal"},
                          Case{"SETHP_ARRAY, lower", id::SETHP_ARRAY, 3, "HitArea"}}) {
        SCOPED_TRACE(c.name);
        goblin->InitMaxHP(30, 50);
        const std::size_t heal = shown("Heal");
        const std::size_t hurt = shown("HitArea");
        if (c.message == id::HPUP)
            send(id::HPUP, Body().i32(kGoblin).i32(c.hp));
        else
            send(id::SETHP_ARRAY, Body().i32(1).i32(kGoblin).i32(c.hp));
        EXPECT_EQ(goblin->currentHp, c.hp);
        const bool healing = std::string_view(c.effect) == "Heal";
        EXPECT_EQ(shown("Heal"), heal + (healing ? 1 : 0));
        EXPECT_EQ(shown("HitArea"), hurt + (healing ? 0 : 1));
    }
}

TEST_F(DispatchTest, ArrayRowsWithANonFiniteNumberAreSkippedAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    send(id::MOVING_USER_ARRAY, Body()
                                    .i32(5)
                                    .i32(kGoblin)
                                    .f32(111.0f)
                                    .f32(101.0f)
                                    .i32(kRival)
                                    .f32(inf)
                                    .f32(100.0f)
                                    .i32(555)
                                    .f32(nan)
                                    .f32(nan)
                                    .i32(556)
                                    .f32(100.0f)
                                    .f32(100.0f)
                                    .i32(kRival)
                                    .f32(121.0f)
                                    .f32(99.0f));
    EXPECT_FLOAT_EQ(unit(kGoblin)->m_Nav->destination().x, 111.0f);
    EXPECT_FLOAT_EQ(unit(kGoblin)->m_Nav->destination().z, 101.0f);
    EXPECT_FLOAT_EQ(unit(kRival)->m_Nav->destination().x, 121.0f);
    EXPECT_FLOAT_EQ(unit(kRival)->m_Nav->destination().z, 99.0f);
    EXPECT_FALSE(scene->session->userlistFind(555));
    EXPECT_TRUE(scene->session->userlistFind(556));
    send(id::RANK_LIST, Body()
                            .i32(3)
                            .str("A")
                            .i32(300)
                            .f32(10.0f)
                            .f32(20.0f)
                            .str("B")
                            .i32(200)
                            .f32(nan)
                            .f32(21.0f)
                            .str("C")
                            .i32(100)
                            .f32(12.0f)
                            .f32(22.0f));
    EXPECT_EQ(panels->rows(), (std::vector<std::string>{"#1. A 300", "#3. C 100"}));
    EXPECT_EQ(panels->markers(), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(panels->marker_at(2), panels->map->map_position(12.0f, 22.0f));
}

TEST_F(DispatchTest, LevelsStayInRangeSoAKillsExperienceIsBounded) {
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        std::int32_t sn;
        std::int32_t kind;
        std::int32_t level;
        std::int32_t kept;  // 0: nothing is created
    };
    for (const Case& c :
         {Case{"a player announced at level 10^9", 700, 1, 1000000000, 99},
          Case{"a player at the top of the range", 701, 1, hi, 99},
          Case{"a player below level 1", 702, 1, -5, 1},
          Case{"a player at level 99", 703, 1, 99, 99},
          Case{"a new monster of a level no template has", 704, 0, 1000000000, 0},
          Case{"a known goblin announced again at level 10^9", kGoblin, 0, 1000000000, 15},
          Case{"a known goblin announced again below level 1", kGoblin, 0, -3, 1}}) {
        SCOPED_TRACE(c.name);
        send(id::USERINFO, unit_info(c.sn, c.kind, 30, 30, 112.0f, 100.0f, -1, c.level));
        if (c.kept == 0) {
            EXPECT_EQ(unit(c.sn), nullptr);
        } else {
            ASSERT_NE(unit(c.sn), nullptr);
            EXPECT_EQ(unit(c.sn)->m_Level, c.kept);
        }
    }
    // The local player at level 1 kills the player announced at level 10^9: 5 x 99.
    exp_gained();
    send(id::OBJECT_DIE, Body().i32(700).i32(kMe));
    EXPECT_EQ(exp_gained(), 5 * 99);
    EXPECT_LE(record::SecurityPlayerPrefs::GetInt(record::StoredKey::LV, 1), 10);
}

TEST_F(DispatchTest, AnimationsNamesChatAndEquipment) {
    send(id::ANIMSEND, Body().i32(kGoblin).i8(2));
    EXPECT_EQ(unit(kGoblin)->animator->get_integer("AnimState"), 2);
    send(id::ANIMSEND, Body().i32(kGoblin).i8(0));  // index 0 ignored
    EXPECT_EQ(unit(kGoblin)->animator->get_integer("AnimState"), 2);
    send(id::ANIMSEND, Body().i32(kMe).i8(1));  // the own SN ignored
    EXPECT_EQ(unit(kMe)->animator->get_integer("AnimState"), 0);

    send(id::CHAT_MSG, Body().i32(kRival).str("hi all"));
    send(id::CHAT_MSG, Body().i32(kMe).str("echo"));  // the own SN is not excluded
    send(id::USERID, Body().i32(kRival).str("Zed").i32(2));
    EXPECT_EQ(unit(kRival)->objstate->UnitName, "Zed");
    EXPECT_EQ(chat(kRival)->MsgText->text(), "hi all");
    EXPECT_TRUE(chat(kRival)->MsgText->object().active_self());
    EXPECT_EQ(chat(kMe)->MsgText->text(), "echo");
    EXPECT_EQ(chat(kRival)->IDText->text(), "Zed");
    EXPECT_EQ(chat(kRival)->IDText->color(), battle::Chatting::kTeam2Colour);
    send(id::ITEM_EQUIP, Body().i32(kRival).i8(0).i8(6));
    EXPECT_EQ(worn(unit(kRival)), (std::vector<int>{6, 0, 0, 0, 0}));
    send(id::ITEM_EQUIP_ALL, Body().i32(kRival).i8(1).i8(2).i8(3).i8(4).i8(5));
    EXPECT_EQ(worn(unit(kRival)), (std::vector<int>{1, 2, 3, 4, 5}));
    // Another player's equipment is no business of the backpack.
    EXPECT_TRUE(calls.log.empty());
    // Units without a chat keep their name; units without equipment equip nothing.
    engine::destroy(*chat(kRival));
    engine::destroy(*unit(kRival)->get_component<world::CharactorEquip>());
    send(id::USERID, Body().i32(kRival).str("Other").i32(1));
    send(id::CHAT_MSG, Body().i32(kRival).str("x"));
    send(id::ITEM_EQUIP, Body().i32(kRival).i8(0).i8(1));
    send(id::ITEM_EQUIP_ALL, Body().i32(kRival).i8(1).i8(2).i8(3).i8(4).i8(5));
    EXPECT_EQ(unit(kRival)->objstate->UnitName, "Zed");
    EXPECT_EQ(unit(kRival)->get_component<world::CharactorEquip>(), nullptr);
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(DispatchTest, ClocksRankingAndNotices) {
    send(id::GAMETIME, Body().i32(200));
    send(id::RESETTIME, Body().i32(3725));
    send(id::RANK_ME, Body().i16(-1).i16(12).i32(120));
    EXPECT_FLOAT_EQ(weather->GameTimer, 200.0f);
    // The own points reach the first point trophy.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"trophy 11"}));
    // The countdown started and took its first step at once.
    EXPECT_TRUE(crafts->counting());
    EXPECT_EQ(crafts->EndTimer, 3724);
    world::RankManager& panel = *panels->panel;
    EXPECT_EQ(panel.currentRank, -1);
    EXPECT_EQ(panel.TotalRank, 12);
    EXPECT_EQ(panel.Point, 120);
    calls.log.clear();
    // With the own points at 120, markers for row 0 and rows of 70 points or more.
    Body rows;
    rows.i32(4);
    rows.str("A").i32(300).f32(10.0f).f32(20.0f);
    rows.str("B").i32(69).f32(11.0f).f32(21.0f);
    rows.str("C").i32(70).f32(12.0f).f32(22.0f);
    rows.str("D").i32(5).f32(13.0f).f32(23.0f);
    send(id::RANK_LIST, rows);
    EXPECT_EQ(panels->rows(),
              (std::vector<std::string>{"#1. A 300", "#2. B 69", "#3. C 70", "#4. D 5"}));
    EXPECT_EQ(panels->markers(), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(panels->marker_at(0), panels->map->map_position(10.0f, 20.0f));
    EXPECT_EQ(panels->marker_at(2), panels->map->map_position(12.0f, 22.0f));
    // The leader always shows, even below the window; the list replaces the old one.
    panel.Point = 1000;
    send(id::RANK_LIST, Body().i32(1).str("A").i32(1).f32(1.0f).f32(2.0f));
    EXPECT_EQ(panels->rows(), std::vector<std::string>{"#1. A 1"});
    EXPECT_EQ(panels->markers(), std::vector<std::int32_t>{0});
    EXPECT_EQ(panels->marker_at(0), panels->map->map_position(1.0f, 2.0f));
    // Without a minimap only the panel; without a panel nothing at all.
    engine::destroy(panels->map->object());
    send(id::RANK_LIST, Body().i32(1).str("B").i32(1).f32(1.0f).f32(2.0f));
    EXPECT_EQ(panels->rows(), std::vector<std::string>{"#1. B 1"});
    engine::destroy(panels->panel->object());
    send(id::RANK_LIST, Body().i32(1).str("C").i32(1).f32(1.0f).f32(2.0f));
    send(id::RANK_ME, Body().i16(1).i16(1).i32(1));
    EXPECT_TRUE(calls.log.empty());

    send(id::SERVER_MSG, Body().str("Ann").str("Bob"));
    EXPECT_EQ(scene->line2->text(), "AnnBobhas killed");
    EXPECT_TRUE(console_has("[hud2] AnnBobhas killed"));
}

TEST_F(DispatchTest, MessagesTheClientDoesNotHandleAreIgnored) {
    for (std::int16_t ignored :
         {std::int16_t{0}, std::int16_t{id::TEAM_SEND}, std::int16_t{4103}, std::int16_t{4152},
          std::int16_t{-1}, std::int16_t{9999}, std::int16_t{4142}}) {
        send(ignored, Body().i32(kGoblin).i32(kMe));
    }
    send(id::ROOM_CONNECT_OTHER, Body().i32(1).i32(2).i32(3).f32(4.0f).f32(5.0f));
    expect_nothing_happened();
    EXPECT_EQ(scene->registry->unit_count(), 5u);
    EXPECT_FALSE(scene->die_image->active_self());
    EXPECT_TRUE(sent(id::ROOM_CONNECT).empty());
}

TEST_F(DispatchTest, KillRewardsOfAMonsterByLevel) {
    using namespace battle;
    struct Case {
        std::int32_t level;
        std::int64_t exp;  // 5 x level, and the row's extra
        std::vector<std::string> calls;
    };
    using enum world::ItemType;
    auto item = [](world::ItemType type, int count) {
        return "item " + std::to_string(world::item_index(type)) + " " + std::to_string(count);
    };
    const std::vector<Case> cases = {
        {1, 5, {item(RAWMEAT, 1), item(GOBLIN, 1)}},
        {4, 20 + 30, {item(RAWMEAT, 4), item(DIAMOND, 6), item(AMETHYST, 1), "trophy 16"}},
        {5, 25 + 60, {item(RAWMEAT, 5), item(AMETHYST, 35), "trophy 18"}},
        {6, 30, {item(RAWMEAT, 6), item(GOLD, 40), "trophy 17"}},
        {7, 35 + 10, {item(RAWMEAT, 2), item(GOBLIN, 1)}},
        {15, 75 + 800, {item(AMETHYST, 35)}},
        {16, 80, {}},
    };
    std::int32_t sn = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The registry keeps its monster templates for levels 1 to 15: a unit of another
        // level is given its level after creation, as the server's update of it would.
        send(id::USERINFO, unit_info(sn, 0, 10, 10, 105.0f, 105.0f, -1, std::min(c.level, 15)));
        ASSERT_NE(unit(sn), nullptr);
        unit(sn)->m_Level = c.level;
        scene->tips->Tipcount = 0;
        calls.log.clear();
        exp_gained();
        send(id::OBJECT_DIE, Body().i32(sn).i32(kMe));
        EXPECT_EQ(calls.log, c.calls);
        EXPECT_EQ(exp_gained(), c.exp);
        EXPECT_EQ(unit(sn), nullptr);
        // Goblin's Pants kills (levels 1, 7, 12) move the tips to the last one.
        EXPECT_EQ(scene->tips->Tipcount, (c.level == 1 || c.level == 7) ? 5 : 0);
        ++sn;
    }
    // Everything reached the backpack, one slot per type in the order the types came.
    EXPECT_EQ(backpack_test::held(*bag), (backpack_test::Held{{RAWMEAT, 1 + 4 + 5 + 6 + 2},
                                                              {GOBLIN, 2},
                                                              {DIAMOND, 6},
                                                              {AMETHYST, 1 + 35 + 35},
                                                              {GOLD, 40}}));
}

TEST_F(DispatchTest, GatheringAndKillRewardsReachTheBackpack) {
    using enum world::ItemType;
    engine::testing::step_frames(1, 0.0f);  // the local player starts: its equipment is its own
    player::MyPlayer* me = player::local_player();
    ASSERT_NE(me, nullptr);
    ASSERT_NE(me->myEquip.get(), nullptr);
    world::ObjectState& tree = *unit(kTree)->objstate;
    tree.hitItemType = 1;  // a wood tree
    send(id::USERINFO, unit_info(600, 2, 50, 50, 92.0f, 100.0f, -1, 3));
    ASSERT_NE(unit(600), nullptr);
    unit(600)->objstate->hitItemType = 2;  // a stone rock, for axes only
    // One strike at a unit; when it reaches the server, its answer waits for the next hit
    // moment, which shows it and gives what the strike gathered.
    const auto strike = [&](std::int32_t sn, std::int32_t hp_after) {
        me->target = &unit(sn)->transform();
        me->m_targetSn = sn;
        server->clear();
        me->aniAttack(0.0f, 1);
        if (sent(id::SETHP).empty())
            return false;
        send(id::SETHP, Body().i32(sn).i32(hp_after));
        me->world::NetworkObj::aniAttack(0.0f, 1);
        advance(server.get(), 0.04f);
        return true;
    };

    // Axe 2, as the server reports the player's choice: a lucky draw gives two wood.
    send(id::ITEM_EQUIP, Body().i32(kMe).i8(0).i8(2));
    ASSERT_EQ(me->worn(world::kWeaponSlot), 2);
    engine::random().clear_script();
    engine::random().script({1});
    EXPECT_TRUE(strike(kTree, 40));
    EXPECT_EQ(backpack_test::held(*bag), (backpack_test::Held{{BRANCH, 2}}));
    // A sword gathers one at a time from what hands reach, and nothing from a rock.
    send(id::ITEM_EQUIP, Body().i32(kMe).i8(0).i8(7));
    EXPECT_TRUE(strike(kTree, 30));
    EXPECT_FALSE(strike(600, 45));
    EXPECT_EQ(scene->line1->text(), "Wrong equipment.");
    EXPECT_EQ(backpack_test::held(*bag), (backpack_test::Held{{BRANCH, 3}}));
    // Axe 1 breaks the rock.
    send(id::ITEM_EQUIP, Body().i32(kMe).i8(0).i8(1));
    engine::random().script({0});
    EXPECT_TRUE(strike(600, 40));
    EXPECT_EQ(backpack_test::held(*bag), (backpack_test::Held{{BRANCH, 3}, {STON, 1}}));

    // A kill's meat and teeth join them.
    send(id::OBJECT_DIE, Body().i32(kGoblin).i32(kMe));
    EXPECT_EQ(backpack_test::held(*bag),
              (backpack_test::Held{{BRANCH, 3}, {STON, 1}, {RAWMEAT, 3}, {OGRE, 1}}));
}

TEST_F(DispatchTest, TheServersEchoOfTheOwnEquipmentMovesTheBagsMarks) {
    using enum world::ItemType;
    engine::testing::step_frames(1, 0.0f);  // the local player starts: its equipment is its own
    ASSERT_NE(player::local_player(), nullptr);
    for (world::ItemType type : {AXE1, SWORD2, COAT3, HELMET2})
        ASSERT_TRUE(bag->GetItem(type, 1));
    std::vector<world::ItemType> marked;
    const auto marks = [&] {
        marked.clear();
        for (world::ItemType type : {AXE1, SWORD2, COAT3, HELMET2}) {
            if (bag->FindItem(type)->equipped())
                marked.push_back(type);
        }
        return marked;
    };
    using Marks = std::vector<world::ItemType>;
    struct Step {
        const char* what;
        std::int32_t sn;
        std::vector<std::int32_t> body;  // one slot and number, or all five numbers
        Marks want;
    };
    const Step steps[] = {
        {"the own axe", kMe, {0, 1}, {AXE1}},
        {"the own sword replaces it", kMe, {0, 7}, {SWORD2}},
        {"another player's coat", kRival, {1, 3}, {SWORD2}},
        {"another player's whole set", kRival, {1, 3, 0, 2, 1}, {SWORD2}},
        {"the own skin", kMe, {4, 2}, {SWORD2}},
        {"the own whole set", kMe, {1, 3, 0, 2, 0}, {AXE1, COAT3, HELMET2}},
        {"the own coat off", kMe, {1, 0}, {AXE1, HELMET2}},
        {"an armour the bag does not hold", kMe, {2, 9}, {AXE1, HELMET2}},
        {"no equipment slot 5", kMe, {5, 1}, {AXE1, HELMET2}},
        {"a helmet number beyond the catalogue", kMe, {3, 6}, {AXE1, HELMET2}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Body b;
        b.i32(s.sn);
        for (std::int32_t n : s.body)
            b.i8(static_cast<std::uint8_t>(n));
        send(s.body.size() == 2 ? id::ITEM_EQUIP : id::ITEM_EQUIP_ALL, b);
        EXPECT_EQ(marks(), s.want);
    }
    EXPECT_EQ(worn(unit(kMe)), (std::vector<int>{1, 0, 9, 2, 0}));
    EXPECT_EQ(worn(unit(kRival)), (std::vector<int>{1, 3, 0, 2, 1}));
}

TEST_F(DispatchTest, KillRewardsOfPlayersResourcesAndOthers) {
    // A player killed by the local player: a kill, trophy 15, 5 x level.
    send(id::OBJECT_DIE, Body().i32(kRival).i32(kMe));
    EXPECT_EQ(panels->panel->Kill, 1);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"trophy 15"}));
    EXPECT_EQ(exp_gained(), 20);
    calls.log.clear();
    // Resources and bonfires give nothing, and neither does a kill by someone else.
    send(id::OBJECT_DIE, Body().i32(kTree).i32(kMe));
    send(id::OBJECT_DIE, Body().i32(kFire).i32(kMe));
    send(id::OBJECT_DIE, Body().i32(kGoblin).i32(999));
    EXPECT_TRUE(calls.log.empty());
    EXPECT_EQ(exp_gained(), 0);
    EXPECT_EQ(panels->panel->Kill, 1);
    EXPECT_EQ(unit(kTree), nullptr);
    EXPECT_EQ(unit(kGoblin), nullptr);
    // An unknown dead SN: nothing at all.
    send(id::OBJECT_DIE, Body().i32(777).i32(kMe));
    EXPECT_TRUE(calls.log.empty());
    EXPECT_EQ(exp_gained(), 0);
}

TEST_F(DispatchTest, OwnDeathShowsTheDieScreenWithoutReward) {
    world::NetworkObj* me = unit(kMe);
    const engine::Ref<engine::Object> body(&me->object());
    send(id::OBJECT_DIE, Body().i32(kMe).i32(kMe));
    EXPECT_TRUE(scene->die_image->active_self());
    EXPECT_TRUE(console_has("[screen] die"));
    EXPECT_TRUE(calls.log.empty());
    EXPECT_EQ(exp_gained(), 0);
    EXPECT_EQ(unit(kMe), nullptr);
    // Removed with the death motion: the body stays 5 s, tagged "Die".
    ASSERT_TRUE(body);
    EXPECT_EQ(body->tag(), "Die");
    advance(server.get(), 5.1f);
    EXPECT_FALSE(body);
}

TEST_F(DispatchTest, VersionAndJoinMessages) {
    send(id::PROGRAM_VER, Body().i8(1));
    const auto room = sent(id::ROOM_CONNECT);
    ASSERT_EQ(room.size(), 1u);
    EXPECT_EQ(room[0].i32(0), 0);
    send(id::ROOM_CONNECT_OK, Body().i32(42));
    EXPECT_EQ(scene->registry->m_MySN, 42);
    EXPECT_TRUE(scene->session->is_invoking("Invokelevelinfo"));
    EXPECT_TRUE(scene->session->is_invoking("InvokeSendInfo"));
}

// ---- hostile bodies ---------------------------------------------------------------------

TEST_F(DispatchTest, FramesTooShortForAnIdAreIgnored) {
    send_raw({0, 0});
    send_raw({1, 0, 0x26});
    send_raw({0xFF, 0xFF, 0x26, 0x10});  // a negative length
    send_raw({});
    expect_nothing_happened();
    EXPECT_EQ(scene->registry->unit_count(), 5u);
}

TEST_F(DispatchTest, TruncatedMessagesStopWithoutActing) {
    // Every handled form cut short at every length: nothing reads past the body, and a
    // message missing a field has no effect of that field.
    const std::vector<std::pair<std::int16_t, Body>> forms = {
        {id::ROOM_EXIT_OTHER, Body().i32(kRival)},
        {id::MOVING_USER, Body().i32(kGoblin).f32(1.0f).f32(2.0f)},
        {id::ATTACKSTART, Body().i32(kGoblin).i32(-1)},
        {id::SETHP, Body().i32(kGoblin).i32(1)},
        {id::HPUP, Body().i32(kGoblin).i32(1)},
        {id::USERINFO, unit_info(600, 0, 1, 1, 100.0f, 100.0f, -1, 1)},
        {id::ANIMSEND, Body().i32(kGoblin).i8(1)},
        {id::OBJECT_DIE, Body().i32(kGoblin).i32(kMe)},
        {id::CHAT_MSG, Body().i32(kGoblin).str("hello")},
        {id::GAMETIME, Body().i32(1)},
        {id::ITEM_EQUIP, Body().i32(kRival).i8(0).i8(1)},
        {id::ITEM_EQUIP_ALL, Body().i32(kRival).i8(1).i8(1).i8(1).i8(1).i8(1)},
        {id::USERID, Body().i32(kRival).str("N").i32(1)},
        {id::USEROBJ_OUT, Body().i32(kRival)},
        {id::RANK_ME, Body().i16(1).i16(1).i32(1)},
        {id::SERVER_MSG, Body().str("A").str("B")},
        {id::RESETTIME, Body().i32(10)},
        {id::PROGRAM_VER, Body().i8(0)},
        {id::ROOM_CONNECT_OK, Body().i32(9)},
    };
    for (const auto& [form_id, body] : forms) {
        const auto full = frame(form_id, body);
        for (std::size_t cut = 4; cut < full.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << form_id << " cut at " << cut);
            std::vector<std::uint8_t> f(full.begin(), full.begin() + static_cast<long>(cut));
            const auto len = static_cast<std::uint16_t>(cut - 2);
            f[0] = static_cast<std::uint8_t>(len);
            f[1] = static_cast<std::uint8_t>(len >> 8);
            send_raw(f);
        }
    }
    expect_nothing_happened();
    EXPECT_EQ(scene->registry->unit_count(), 5u);
    EXPECT_EQ(scene->registry->m_MySN, kMe);
    EXPECT_FALSE(unit(kRival)->DeadMode);
    EXPECT_EQ(unit(kGoblin)->objstate->currentHp, 30);
    EXPECT_TRUE(unit(kGoblin)->objstate->damageList.empty());
    EXPECT_EQ(scene->line2->text(), "");
    EXPECT_FALSE(scene->session->is_invoking("OpenURLdelay"));
    EXPECT_TRUE(sent(id::ROOM_CONNECT).empty());
}

TEST_F(DispatchTest, CountsAreBoundedByTheRowsTheBodyHolds) {
    // A count of a million with two whole rows and half a third: the two rows act.
    send(id::SETHP_ARRAY,
         Body().i32(1'000'000).i32(kGoblin).i32(11).i32(kTree).i32(12).i32(kRival));
    EXPECT_EQ(unit(kGoblin)->objstate->currentHp, 11);
    EXPECT_EQ(unit(kTree)->objstate->currentHp, 12);
    EXPECT_EQ(unit(kRival)->objstate->currentHp, 80);
    send(id::MOVING_USER_ARRAY,
         Body().i32(std::numeric_limits<std::int32_t>::max()).i32(kGoblin).f32(150.0f).f32(150.0f));
    EXPECT_FLOAT_EQ(unit(kGoblin)->m_Nav->destination().x, 150.0f);
    send(id::MOVING_USER_ARRAY,
         Body().i32(std::numeric_limits<std::int32_t>::min()).i32(kGoblin).f32(1.0f).f32(1.0f));
    EXPECT_FLOAT_EQ(unit(kGoblin)->m_Nav->destination().x, 150.0f);
    // The ranking: rows after the body's end are not rows.
    send(id::RANK_LIST, Body().i32(500).str("A").i32(1).f32(1.0f).f32(2.0f));
    EXPECT_EQ(panels->rows(), std::vector<std::string>{"#1. A 1"});
    EXPECT_EQ(panels->markers(), std::vector<std::int32_t>{0});
    EXPECT_EQ(panels->marker_at(0), panels->map->map_position(1.0f, 2.0f));
    // A full frame of rows: at most what 1022 bytes hold.
    Body many;
    many.i32(10'000);
    for (int i = 0; i < 200; ++i)
        many.i32(kGoblin).i32(i);
    auto f = frame(id::SETHP_ARRAY, many);
    f.resize(1024);
    f[0] = static_cast<std::uint8_t>(1022 & 0xFF);
    f[1] = static_cast<std::uint8_t>(1022 >> 8);
    send_raw(f);
    EXPECT_EQ(unit(kGoblin)->objstate->currentHp, (1022 - 2 - 4) / 8 - 1);
}

TEST_F(DispatchTest, OutOfRangeValuesAreRefused) {
    // Equipment slots and items outside what a character can wear are refused, each with a
    // log line; an armour number above 5 is worn (it shows no piece) and a skin beyond the
    // materials leaves the slot at 0.
    send(id::ITEM_EQUIP, Body().i32(kRival).i8(0).i8(3));
    send(id::ITEM_EQUIP, Body().i32(kRival).i8(5).i8(1));
    send(id::ITEM_EQUIP, Body().i32(kRival).i8(255).i8(1));
    send(id::ITEM_EQUIP, Body().i32(kRival).i8(0).i8(11));
    send(id::ITEM_EQUIP, Body().i32(kRival).i8(1).i8(200));
    EXPECT_EQ(worn(unit(kRival)), (std::vector<int>{3, 0, 0, 0, 0}));
    send(id::ITEM_EQUIP_ALL, Body().i32(kRival).i8(11).i8(0).i8(6).i8(5).i8(15));
    EXPECT_EQ(worn(unit(kRival)), (std::vector<int>{3, 0, 6, 5, 0}));
    EXPECT_EQ(warnings_with("there is no equipment slot"), 2u);
    EXPECT_EQ(warnings_with("cannot hold"), 3u);
    EXPECT_TRUE(calls.log.empty());
    // Non-finite positions move nothing and ask for nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    send(id::MOVING_USER, Body().i32(kGoblin).f32(nan).f32(1.0f));
    send(id::MOVING_USER, Body().i32(888).f32(100.0f).f32(inf));
    send(id::USERINFO, unit_info(889, 0, 1, 1, nan, 100.0f, -1, 1));
    EXPECT_FALSE(scene->session->userlistFind(888));
    EXPECT_EQ(unit(889), nullptr);
    // Levels, hit points and kinds at the ends of the int32 range.
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    send(id::USERINFO, unit_info(890, 0, hi, lo, 100.0f, 100.0f, hi, hi));
    send(id::USERINFO, unit_info(891, 2, lo, hi, 100.0f, 100.0f, lo, lo));
    send(id::USERINFO, unit_info(892, 3, 1, 1, 100.0f, 100.0f, -1, 0));
    send(id::USERINFO, unit_info(893, 1, hi, hi, 100.0f, 100.0f, -1, lo));
    send(id::USERINFO, unit_info(894, hi, 1, 1, 100.0f, 100.0f, -1, 1));
    send(id::HPUP, Body().i32(kGoblin).i32(lo));
    send(id::SETHP_ARRAY, Body().i32(1).i32(kGoblin).i32(hi));
    // A player of an absurd level killed by the local player: no overflow.
    unit(kRival)->m_Level = hi;
    exp_gained();
    send(id::OBJECT_DIE, Body().i32(kRival).i32(kMe));
    EXPECT_EQ(exp_gained(), hi);
    // The ranking window near the bottom of the int32 range.
    panels->panel->Point = lo;
    send(id::RANK_LIST,
         Body().i32(2).str("A").i32(lo).f32(1.0f).f32(1.0f).str("B").i32(lo).f32(2.0f).f32(2.0f));
    EXPECT_EQ(panels->markers(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(panels->marker_at(1), panels->map->map_position(2.0f, 2.0f));
    // Strings: a negative count, a count past the body, invalid UTF-8.
    send(id::CHAT_MSG, Body().i32(kGoblin).i16(-5).i32(0));
    send(id::CHAT_MSG, Body().i32(kGoblin).i16(1000).i32(0));
    EXPECT_FALSE(chat(kGoblin)->MsgText->object().active_self());
    send(id::CHAT_MSG, Body().i32(kGoblin).i16(2).i8(0xC3).i8(0x28));
    EXPECT_TRUE(chat(kGoblin)->MsgText->object().active_self());
    EXPECT_EQ(chat(kGoblin)->MsgText->text(), "\xEF\xBF\xBD(");
}

}  // namespace
