// Arbitrary message frames from the battle server through the battle session's dispatcher,
// in a battle scene with units of every kind present (the local player among them, players
// with their chat and equipment) and the HUD's panels the dispatcher feeds (messages, tips,
// ranking, minimap, weather, the backpack). The
// session has no connection (an unknown server index), so what it would send fails the way
// a broken connection does; game time stands, so nothing scheduled runs and the scene stays.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "battle/chat.hpp"
#include "battle/main_title.hpp"
#include "engine/animator.hpp"
#include "engine/log.hpp"
#include "engine/navigation.hpp"
#include "engine/physics.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/ui.hpp"
#include "net/packet.hpp"
#include "player/my_player.hpp"
#include "record/security_player_prefs.hpp"
#include "scenes/battle_parts.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"
#include "world/info_msg_manager.hpp"
#include "world/minimap.hpp"
#include "world/object_state.hpp"
#include "world/ranking.hpp"
#include "world/tip_list_manager.hpp"
#include "world/weather.hpp"

namespace {

// Lies inside populate()'s range of 0 to 7, so a fuzzed message that names a small SN can hit the
// local player as well as the others.
constexpr std::int32_t kMe = 5;

// The factory keeps the name as a bare pointer and runs later, once per unit, so the name must
// outlive the template; the callers pass string literals.
engine::Template unit_template(const char* name, bool chat = false) {
    return engine::Template{name, [name, chat] {
                                engine::Object* o = engine::create_object(name);
                                o->add_component<world::ObjectState>();
                                o->add_component<engine::Animator>();
                                o->add_component<engine::NavMeshAgent>();
                                // True for the player template alone; monsters and things go
                                // without chat and equipment.
                                if (chat) {
                                    battle::add_player_chat(*o);
                                    scenes::add_character_equipment(*o);
                                }
                                return o;
                            }};
}

// Appends the low byte first, the order the frames use: 50 becomes 32 00 00 00 in hex.
void push32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8)
        b.push_back(static_cast<std::uint8_t>(v >> s));
}

// USERINFO_REQ for one unit, handed to the dispatcher.
void announce(battle::CMainTitle& session, std::int32_t sn, std::int32_t kind, std::int32_t level,
              float x, float z) {
    // The first two bytes are the length, filled in at the end; the id follows low byte first, so
    // 1C 10 reads as 0x101C.
    std::vector<std::uint8_t> f = {0, 0, 0x1C, 0x10};  // id 4124
    push32(f, static_cast<std::uint32_t>(sn));
    push32(f, static_cast<std::uint32_t>(kind));
    push32(f, 50);
    push32(f, 50);
    std::uint32_t u;
    // Copies the float's bits; a cast would send the rounded number instead. 100.0f travels as 00
    // 00 C8 42.
    std::memcpy(&u, &x, 4);
    push32(f, u);
    std::memcpy(&u, &z, 4);
    push32(f, u);
    push32(f, static_cast<std::uint32_t>(-1));
    push32(f, static_cast<std::uint32_t>(level));
    // The length leaves out its own two bytes but counts the id: 4 header bytes and eight 32-bit
    // fields make 36, so 34 is stored. The high byte stays 0, which holds as long as the frame is
    // under 258 bytes.
    f[0] = static_cast<std::uint8_t>(f.size() - 2);
    Kestrel::CPacket msg(f, {});
    session.on_recv(msg);
}

// Both pointers refer to components on engine objects and own nothing. build() resets the engine
// and returns a new pair, so pointers from an earlier build must not be kept.
struct Scene {
    battle::CMainTitle* session = nullptr;
    world::BattleManager* registry = nullptr;
};

// The order matters: the engine is reset first, then the registry gets its templates and the HUD
// its panels, and only then is the local player announced, since that message already goes through
// the dispatcher and needs them.
Scene build() {
    engine::testing::reset_engine();
    engine::set_console_echo(false);
    engine::set_log_echo(false);
    // Must be stored before the session is added below, as this is the index that leaves it
    // without a connection.
    record::SecurityPlayerPrefs::SetInt("svid", 9);
    engine::register_scene(1, "Lobby", [](engine::Scene&) {});
    engine::Object* floor = engine::create_object("Floor");
    floor->set_tag("F");
    floor->add_component<engine::BoxCollider>()->set_size({4000.0f, 1.0f, 4000.0f});
    Scene s;
    s.registry = engine::create_object("BattleManager")->add_component<world::BattleManager>();
    s.registry->playerTemplate = unit_template("Player", true);
    s.registry->local_player_factory = &player::MyPlayer::add_to;
    // The registry fixes how many monster slots there are and each one is filled; ObjTemplates has
    // no size of its own here, so it is given eight entries, indexes 0 to 7.
    for (auto& t : s.registry->MonsterTemplates)
        t = unit_template("Monster");
    s.registry->ObjTemplates.assign(8, unit_template("Thing"));
    engine::Object* canvas = engine::create_object("HUD");
    {
        // Lives until the block closes, so the components added here wake only after the fields
        // set below are in place.
        engine::DeferredWake wait;
        auto* hud = canvas->add_component<world::InfoMsgManager>();
        hud->msgtex =
            engine::create_object("msg", &canvas->transform())->add_component<engine::Text>();
        hud->msgtex2 =
            engine::create_object("msg2", &canvas->transform())->add_component<engine::Text>();
        auto* tips = engine::create_object("Tips", &canvas->transform())
                         ->add_component<world::TipListManager>();
        for (int i = 0; i < 6; ++i)
            tips->spriteArray.emplace_back("tip");
        auto* rank = engine::create_object("Rank", &canvas->transform())
                         ->add_component<world::RankManager>();
        rank->ContantList = engine::create_object("RankList", &canvas->transform())->transform();
        rank->RankTemplate = engine::Template{"Row", [] {
                                                  engine::Object* row =
                                                      engine::create_object("Row");
                                                  row->add_component<engine::Text>();
                                                  return row;
                                              }};
        auto* map =
            engine::create_object("Map", &canvas->transform())->add_component<world::mapPrinter>();
        for (int i = 0; i < 5; ++i)
            map->EnemyList.emplace_back(engine::create_object("Marker")->transform());
        engine::create_object("Weather")->add_component<world::Weather>();
    }
    scenes::build_battle_backpack(engine::active_scene(), *canvas);
    engine::Object* o = engine::create_object("CMainTitle");
    {
        // Same arrangement for the session: its three images are assigned before it wakes.
        engine::DeferredWake wait;
        s.session = o->add_component<battle::CMainTitle>();
        s.session->DieImage = engine::create_object("DieImage");
        s.session->LoadingImage = engine::create_object("LoadingImage");
        s.session->FullImage = engine::create_object("FullImage");
    }
    // Set before the announcement, so that unit 5 is already known as the local player when its
    // message arrives.
    s.registry->m_MySN = kMe;
    announce(*s.session, kMe, 1, 3, 100.0f, 100.0f);
    return s;
}

// Units of every kind, small SNs so that fuzzed messages find them.
void populate(Scene& s) {
    for (std::int32_t sn = 0; sn < 8; ++sn) {
        // The local player is left to the check after the loop, which restores it at level 3 as
        // build() does; the loop would give it level 6.
        if (sn == kMe || s.registry->FindUser(sn) != nullptr)
            continue;
        announce(*s.session, sn, sn % 4, 1 + sn, 100.0f + static_cast<float>(sn), 100.0f);
    }
    if (s.registry->FindUser(kMe) == nullptr)
        announce(*s.session, kMe, 1, 3, 100.0f, 100.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Kept between inputs, so what one message changes is still there for the next, and a failure
    // can depend on the inputs before it.
    static Scene scene = build();
    static int runs = 0;
    // Units removed with their death motion wait for time that never passes here: start
    // over now and then.
    if (++runs % 512 == 0)
        scene = build();
    populate(scene);
    // Input beyond the packet buffer's size is cut off, not rejected.
    const std::size_t n = size < static_cast<std::size_t>(Kestrel::kPacketBufferSize)
                              ? size
                              : static_cast<std::size_t>(Kestrel::kPacketBufferSize);
    // The input supplies the header too, so the fuzzer chooses the length and the id as well as
    // the body.
    Kestrel::CPacket msg(std::span<const std::uint8_t>(data, n), {});
    scene.session->on_recv(msg);
    // Runs one frame with no time elapsed, so the per-frame work sees what the message changed.
    engine::runtime().step(0.0f);
    return 0;
}
