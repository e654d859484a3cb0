// The battle session's dispatcher: every message the battle server sends, turned into
// effects on the battle world, and the kill rewards of the local player.
//
// Everything in a message is untrusted. A message too short to hold an id, or with an id
// the client does not handle, is ignored. Fields are read in wire order and never past the
// end of the body; a failed read ends the handling of that message, and the effects of the
// fields and rows already handled stay. Counts are limited to the rows the body can hold.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "battle/chat.hpp"
#include "battle/dispatcher_reader.hpp"
#include "battle/dispatcher_rewards.hpp"
#include "battle/main_title.hpp"
#include "engine/log.hpp"
#include "items/craft_manager.hpp"
#include "items/inven_manager.hpp"
#include "items/quest_manager.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"
#include "protocol/protocol.hpp"
#include "world/battle_manager.hpp"
#include "world/charactor_equip.hpp"
#include "world/info_msg_manager.hpp"
#include "world/minimap.hpp"
#include "world/network_obj.hpp"
#include "world/object_state.hpp"
#include "world/ranking.hpp"
#include "world/tip_list_manager.hpp"
#include "world/unit_kinds.hpp"
#include "world/weather.hpp"

namespace battle {

using IronmereGameServer::PROTOCOL;
using world::BattleManager;
using world::mapPrinter;
using world::NetworkObj;
using world::RankManager;

namespace {

// A player-built bonfire's level; its hit points show at once.
constexpr std::int32_t kBonfireLevel = 7;
// The trophy for a player kill, and the tip a Goblin's Pants kill moves to.
constexpr std::int32_t kPlayerKillTrophy = 15;
// Rows of the ranking within this many points below the own points show on the minimap.
constexpr std::int64_t kMinimapPointWindow = 50;

// Looked up at each use instead of being kept; callers must handle nullptr.
BattleManager* registry() {
    return BattleManager::current.get();
}

// A kill trophy, once per trophy, through the scene's quest manager when it has one.
void award_trophy(std::int32_t trophy) {
    if (items::QuestManager* quests = items::QuestManager::current.get())
        quests->ProphyRewardComplate(trophy);
}

// A missing registry gives nullptr just as a failed lookup does, so handlers need one check for
// both.
NetworkObj* find_unit(std::int32_t sn) {
    BattleManager* r = registry();
    return r != nullptr ? r->FindUser(sn) : nullptr;
}

// The own SN, when the registry exists.
bool is_own_sn(std::int32_t sn) {
    // Without a registry no SN counts as the own one.
    const BattleManager* r = registry();
    return r != nullptr && r->m_MySN == sn;
}

// What a unit wears, or nullptr.
world::CharactorEquip* equipment_of(NetworkObj* unit) {
    return unit != nullptr ? unit->get_component<world::CharactorEquip>() : nullptr;
}

// A position from a row of an array message; a row that fails this is skipped alone.
bool finite_spot(float x, float z) {
    // Goes with pop_any_float, which leaves the check to the row loop; pop_float would throw and
    // end the whole message instead of one row.
    return std::isfinite(x) && std::isfinite(z);
}

// The chat bubble and name label a unit carries, or nullptr.
Chatting* chat_of(NetworkObj* unit) {
    return unit != nullptr ? unit->get_component<Chatting>() : nullptr;
}

}  // namespace

// Entry point for a received message: it wraps the packet in a BodyReader, reads the id and hands
// the reader to one handler, which pops its fields in wire order. A PacketError thrown in any
// handler is caught here, so handlers need no error handling of their own, but whatever they do
// before their last read stays done. Handlers that must not act on half a message therefore read
// all their fields first.
void CMainTitle::on_recv(Kestrel::CPacket& msg) {
    // Counts ignored and malformed messages too, since it runs before the checks.
    ++messages_received_;
    BodyReader in(msg);
    // Must come before pop_protocol_id, which relies on the id being there.
    if (!in.has_id())
        return;
    try {
        const std::int16_t id = in.pop_protocol_id();
        // Tested on the raw number, before the cast to PROTOCOL; an accepted id that has no case
        // below still ends in the default branch and does nothing.
        if (!IronmereGameServer::client_handles(id))
            return;
        switch (static_cast<PROTOCOL>(id)) {
            case PROTOCOL::PROGRAM_VER_REQ:
                recv_version(in);
                break;
            case PROTOCOL::ROOM_CONNECT_OK:
                recv_room_connect_ok(in);
                break;
            case PROTOCOL::ROOM_CONNECT_FAILED:
                recv_room_full();
                break;
            case PROTOCOL::ROOM_CONNECT_OTHER:
                recv_room_other(in);
                break;
            case PROTOCOL::ROOM_EXIT_OTHER:
                recv_room_exit_other(in);
                break;
            case PROTOCOL::MOVING_USER_REQ:
                recv_moving_user(in);
                break;
            case PROTOCOL::MOVING_USER_ARRAY_REQ:
                recv_moving_user_array(in);
                break;
            case PROTOCOL::ATTACKSTART_REQ:
                recv_attack_start(in);
                break;
            case PROTOCOL::SETHP_REQ:
                recv_sethp(in);
                break;
            case PROTOCOL::SETHP_ARRAY_REQ:
                recv_sethp_array(in);
                break;
            case PROTOCOL::USERINFO_REQ:
                recv_userinfo(in);
                break;
            case PROTOCOL::ANIMSEND_REQ:
                recv_animsend(in);
                break;
            case PROTOCOL::OBJECT_DIE_REQ:
                recv_object_die(in);
                break;
            case PROTOCOL::CHAT_MSG_REQ:
                recv_chat(in);
                break;
            case PROTOCOL::HPUP_REQ:
                recv_hpup(in);
                break;
            case PROTOCOL::GAMETIME_REQ:
                recv_gametime(in);
                break;
            case PROTOCOL::ITEM_EQUIP_REQ:
                recv_item_equip(in);
                break;
            case PROTOCOL::ITEM_EQUIP_ALL_REQ:
                recv_item_equip_all(in);
                break;
            case PROTOCOL::USERID_REQ:
                recv_userid(in);
                break;
            case PROTOCOL::USEROBJ_OUT_REQ:
                recv_userobj_out(in);
                break;
            case PROTOCOL::RANK_LIST_REQ:
                recv_rank_list(in);
                break;
            case PROTOCOL::RANK_ME_REQ:
                recv_rank_me(in);
                break;
            case PROTOCOL::SERVER_MSG_REQ:
                recv_server_msg(in);
                break;
            case PROTOCOL::RESETTIME_REQ:
                recv_resettime(in);
                break;
            default:
                break;
        }
    } catch (const Kestrel::PacketError&) {
        // The message ends here; what it already did stays.
    }
}

void CMainTitle::recv_version(BodyReader& in) {
    // Checked by hand because a throwing pop would be swallowed in on_recv, and a join step
    // without its verdict has to reach treat_as_broken.
    if (in.remaining() < 1) {
        treat_as_broken("a version verdict without its verdict byte");
        return;
    }
    const std::uint8_t verdict = in.pop_byte();
    if (verdict == kVersionMatches) {
        protocol::CPacketSender::ROOM_CONNECT_REQ_SEND(kRoom);
        // When the player is already marked as joined, the request goes out but no wait for a
        // reply is started.
        if (!IsConnectPlayer)
            await_reply("a room-join reply");
    } else {
        // The version check is answered, so the pending timeout must not fire while the mismatch
        // notice is up and the store page is on its way.
        cancel_invoke("replyTimeout");
        world::InfoMsgManager::show(kVersionMismatchText);
        invoke("OpenURLdelay", kStorePageDelay, [this] { OpenURLdelay(); });
    }
    // Raised for a match and a mismatch alike, after the reaction to either has been set up.
    events.version_checked.invoke(verdict);
}

void CMainTitle::recv_room_connect_ok(BodyReader& in) {
    // The serial number is an int32 of 4 bytes; with fewer, the join fails loudly instead of
    // ending silently in on_recv.
    if (in.remaining() < 4) {
        treat_as_broken("a room-join reply without the whole serial number");
        return;
    }
    // Stops the wait begun by recv_version, and does so only after the length check has passed.
    cancel_invoke("replyTimeout");
    const std::int32_t sn = in.pop_int32();
    // is_own_sn compares against this number, so own deaths, own kills and the skipped own attack
    // animations depend on it being set.
    if (BattleManager* r = registry())
        r->m_MySN = sn;
    invoke("Invokelevelinfo", kIdentityDelay, [this] { Invokelevelinfo(); });
    invoke("InvokeSendInfo", kReportDelay, [this] { InvokeSendInfo(); });
    // From here on recv_version starts no new wait for a join reply.
    IsConnectPlayer = true;
    events.joined.invoke(sn);
}

// A full room is an answer as well: the timeout is cancelled, the picture shown, and the return
// follows after kLossReturn.
void CMainTitle::recv_room_full() {
    cancel_invoke("replyTimeout");
    show_image(FullImage, "[screen] room full");
    invoke("loadfaileInvoke", kLossReturn, [this] { loadfaileInvoke(); });
}

void CMainTitle::recv_room_other(BodyReader& in) {
    // Read and not used.
    in.pop_int32();
    in.pop_int32();
    in.pop_int32();
    in.pop_float();
    in.pop_float();
}

// Removes the unit with false as the second argument, where a death in kill_rewards passes true.
// The event is raised even when there is no registry.
void CMainTitle::recv_room_exit_other(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    if (BattleManager* r = registry())
        r->DeleteUser(sn, false);
    events.player_left.invoke(sn);
}

// Moves a unit that is known, or asks for the details of one that is not; recv_userinfo later adds
// it from the answer. Positions on the wire have only x and z, so the height is set to 0.
void CMainTitle::move_unit(std::int32_t sn, float x, float z, bool cancel_removal) {
    const engine::Vector3 pos{x, 0.0f, z};
    if (NetworkObj* unit = find_unit(sn)) {
        // PosMove runs code outside this method, so the unit is fetched again through the
        // reference before it is used a second time.
        const engine::Ref<NetworkObj> ref(unit);
        unit->PosMove(pos);
        if (cancel_removal) {
            if (NetworkObj* still = ref.get())
                still->DestroyMeCancel();
        }
        return;
    }
    // No unit is created from a bare position, because its kind, level and health are still
    // unknown.
    UserInfoReq(sn, pos);
}

void CMainTitle::recv_moving_user(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    const float x = in.pop_float();
    const float z = in.pop_float();
    // A single move passes true and so calls off a removal begun by recv_userobj_out; rows of the
    // array message pass false and leave it running.
    move_unit(sn, x, z, true);
}

void CMainTitle::recv_moving_user_array(BodyReader& in) {
    // The count is popped before bounded_count runs, so the bytes it measures are those of the
    // rows alone.
    const std::int32_t n = in.bounded_count(in.pop_int32(), protocol::kMoveRowBytes);
    for (std::int32_t i = 0; i < n; ++i) {
        // The whole row is read before it is judged, so that the next one starts at the right byte
        // even when this one is skipped.
        const std::int32_t sn = in.pop_int32();
        const float x = in.pop_any_float();
        const float z = in.pop_any_float();
        if (finite_spot(x, z))
            move_unit(sn, x, z, false);
    }
}

void CMainTitle::recv_attack_start(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    const std::int32_t target_sn = in.pop_int32();
    NetworkObj* unit = find_unit(sn);
    if (unit == nullptr)
        return;
    // A negative number clears the target, while a number that matches no unit leaves the previous
    // target in place.
    if (target_sn < 0) {
        unit->target.reset();
    } else if (NetworkObj* target = find_unit(target_sn)) {
        unit->target = engine::Ref<engine::Transform>(&target->transform());
    }
}

void CMainTitle::recv_sethp(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    const std::int32_t hp = in.pop_int32();
    NetworkObj* unit = find_unit(sn);
    if (unit == nullptr)
        return;
    world::ObjectState* state = unit->objstate.get();
    if (state == nullptr)
        return;
    // Only stores the value here; the array and HPUP messages go through apply_hp_now, which also
    // calls DamageApply.
    state->SetHP(hp);
    // Both tests are needed: level 7 means a bonfire only among user objects, as monsters and
    // players have levels of their own.
    if (unit->ObjType == world::kKindUserObject && unit->m_Level == kBonfireLevel)
        state->nonEffectDamageApply();
}

void CMainTitle::apply_hp_now(std::int32_t sn, std::int32_t hp) {
    NetworkObj* unit = find_unit(sn);
    if (unit == nullptr)
        return;
    world::ObjectState* state = unit->objstate.get();
    if (state == nullptr)
        return;
    // Must be worked out before SetHP replaces the old value. With 50 points now, a new value of
    // 50 or more counts as healing and 49 as a loss.
    const int effect = hp >= state->currentHp ? world::kEffectHealing : world::kEffectAreaLoss;
    state->SetHP(hp);
    state->DamageApply(effect);
}

void CMainTitle::recv_sethp_array(BodyReader& in) {
    const std::int32_t n = in.bounded_count(in.pop_int32(), protocol::kHpRowBytes);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t sn = in.pop_int32();
        const std::int32_t hp = in.pop_int32();
        // Rows stand alone: one for an unknown unit is passed over and the next is still applied.
        apply_hp_now(sn, hp);
    }
}

void CMainTitle::recv_hpup(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    const std::int32_t hp = in.pop_int32();
    // The effect follows from comparing the values, not from the message's name, so a lower value
    // here shows as a loss.
    apply_hp_now(sn, hp);
}

void CMainTitle::recv_userinfo(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    // Done as soon as the number is known, so it takes effect even if a later field is missing or
    // the kind is unknown.
    userlistdelete(sn);
    const std::int32_t kind = in.pop_int32();
    const std::int32_t hp = in.pop_int32();
    const std::int32_t max_hp = in.pop_int32();
    const float x = in.pop_float();
    const float z = in.pop_float();
    const std::int32_t target_sn = in.pop_int32();
    const std::int32_t level = in.pop_int32();
    // Looked up after the last read, so a short message never adds a unit with half its fields.
    BattleManager* r = registry();
    if (r == nullptr)
        return;
    const engine::Vector3 pos{x, 0.0f, z};
    // The four kinds take the same arguments and differ just in the registry method; any other
    // kind adds nothing.
    switch (kind) {
        case world::kKindMonster:
            r->AddMonster(sn, hp, max_hp, target_sn, pos, level);
            break;
        case world::kKindPlayer:
            r->AddPlayer(sn, hp, max_hp, target_sn, pos, level);
            break;
        case world::kKindResource:
            r->AddObject(sn, hp, max_hp, target_sn, pos, level);
            break;
        case world::kKindUserObject:
            r->AddUserObject(sn, hp, max_hp, target_sn, pos, level);
            break;
        default:
            break;
    }
}

void CMainTitle::recv_animsend(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    const std::uint8_t index = in.pop_byte();
    // Index 0 plays nothing, and the own unit's animation is not driven from this message.
    if (index == 0 || is_own_sn(sn))
        return;
    if (NetworkObj* unit = find_unit(sn))
        unit->SetAtkAnim(index);
}

void CMainTitle::recv_object_die(BodyReader& in) {
    const std::int32_t dead_sn = in.pop_int32();
    const std::int32_t killer_sn = in.pop_int32();
    // Runs before the event, so listeners to unit_died are called after the unit has been handed
    // to DeleteUser.
    kill_rewards(dead_sn, killer_sn);
    events.unit_died.invoke(dead_sn, killer_sn);
}

// Settles a death in a fixed order: note the dead unit's kind and level, show the die screen or
// pay the local player, then delete the unit. An unknown dead unit ends it at once, with no reward
// and no deletion, so a repeated message for a unit already gone from the registry pays nothing.
void CMainTitle::kill_rewards(std::int32_t dead_sn, std::int32_t killer_sn) {
    NetworkObj* dead = find_unit(dead_sn);
    if (dead == nullptr)
        return;
    // What the rewards need of the dead unit, read before anything can remove it.
    const std::int32_t kind = dead->ObjType;
    const std::int32_t level = dead->m_Level;
    // Tested before the killer, so a player who is named as both dead and killer gets the die
    // screen and no reward.
    if (is_own_sn(dead_sn)) {
        SetdieImage();
    } else if (is_own_sn(killer_sn)) {
        // Finds the player afresh for each payment and drops the experience when there is none.
        const auto add_exp = [](std::int32_t exp) {
            if (player::MyPlayer* player = player::local_player())
                player->AddExp(exp);
        };
        if (kind == world::kKindPlayer) {
            if (RankManager* panel = RankManager::current.get())
                panel->AddKill();
            award_trophy(kPlayerKillTrophy);
            add_exp(kill_experience(level));
        } else if (kind == world::kKindMonster) {
            // The experience by level is paid for each monster kill; extra_exp from the reward
            // table comes on top as a second payment.
            add_exp(kill_experience(level));
            const MonsterReward& reward = monster_reward(level);
            for (const RewardItem& item : reward.item_list()) {
                // The bag is looked up for each item; without one the items are dropped, but
                // experience, trophy and tip still follow.
                if (items::InvenManager* bag = items::InvenManager::current.get())
                    bag->GetItem(item.type, item.count);
            }
            if (reward.extra_exp > 0)
                add_exp(reward.extra_exp);
            // A negative number means no trophy, and likewise no tip below; 0 is a valid value for
            // both.
            if (reward.trophy >= 0)
                award_trophy(reward.trophy);
            if (reward.tip >= 0)
                world::TipListManager::set_index(reward.tip);
        }
    }
    // Comes last and goes by number, not through the `dead` pointer, which may no longer hold
    // after the reward calls.
    if (BattleManager* r = registry())
        r->DeleteUser(dead_sn, true);
}

void CMainTitle::recv_chat(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    const std::string text = in.pop_string();
    Chatting* chat = chat_of(find_unit(sn));
    if (chat == nullptr)
        return;  // nobody in view to say it: nothing to see
    // Lines from the own unit take this path too and replace the bubble that was filled while
    // sending.
    chat->SetMsg(text);
    events.chat_line.invoke(sn, text);
}

void CMainTitle::recv_gametime(BodyReader& in) {
    const auto seconds = static_cast<float>(in.pop_int32());
    // The number is read even without a weather object; then it is simply dropped.
    if (world::Weather* weather = world::Weather::current.get())
        weather->set_game_time(seconds);
}

void CMainTitle::recv_item_equip(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    // A byte cannot be negative, so the upper bound is the only one to check before the slot is
    // used.
    const std::int32_t slot = in.pop_byte();
    const std::int32_t item = in.pop_byte();
    // The equipment checks the item number against what the slot holds.
    if (slot >= world::kEquipSlots) {
        engine::log_warning(
            fmt::format("ITEM_EQUIP_REQ for unit {}: there is no equipment slot {}", sn, slot));
        return;
    }
    if (world::CharactorEquip* equipment = equipment_of(find_unit(sn)))
        equipment->OnUpdateItem(slot, item);
}

void CMainTitle::recv_item_equip_all(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    // All slots are read before the first one changes: a body that ends early throws in the loop
    // and leaves the equipment as it was.
    std::int32_t worn[world::kEquipSlots];
    for (std::int32_t& item : worn)
        item = in.pop_byte();
    // A unit without equipment takes none of the slots; each slot checks its own number.
    const engine::Ref<world::CharactorEquip> equipment(equipment_of(find_unit(sn)));
    for (std::int32_t slot = 0; slot < world::kEquipSlots; ++slot) {
        // Fetched again for each slot, so the loop stops touching the equipment if an earlier
        // update made it go away.
        if (world::CharactorEquip* e = equipment.get())
            e->OnUpdateItem(slot, worn[slot]);
    }
}

void CMainTitle::recv_userid(BodyReader& in) {
    const std::int32_t sn = in.pop_int32();
    const std::string name = in.pop_string();
    const std::int32_t team = in.pop_int32();
    NetworkObj* unit = find_unit(sn);
    Chatting* chat = chat_of(unit);
    // A chat component implies a unit, since chat_of gives nullptr for nullptr; that is why `unit`
    // is used below without a check of its own.
    if (chat == nullptr)
        return;
    if (world::ObjectState* state = unit->objstate.get())
        state->UnitName = name;
    chat->SetID(name, team);
}

void CMainTitle::recv_userobj_out(BodyReader& in) {
    // Starts the removal rather than deleting at once; a MOVING_USER_REQ for the same unit can
    // still cancel it.
    if (NetworkObj* unit = find_unit(in.pop_int32()))
        unit->DestroyMeStart();
}

// Rebuilds the ranking and the minimap's enemy marks from scratch. Both are cleared before the
// rows are read, so a message that breaks off leaves the rows read up to then and none of the old
// ones.
void CMainTitle::recv_rank_list(BodyReader& in) {
    const std::int32_t count = in.pop_int32();
    RankManager* panel = RankManager::current.get();
    if (panel == nullptr)
        return;
    panel->ClearRank();
    // Decided once: a map that appears during the loop gets no marks, and one that goes away is
    // caught by the check at each row.
    const bool minimap = mapPrinter::current.get() != nullptr;
    if (minimap)
        mapPrinter::current->EnemyMapClear();
    // Rows hold a name and so vary in length; the bound limits the loop, but long names can still
    // use up the body earlier, which ends the message.
    const std::int32_t n = in.bounded_count(count, protocol::kRankRowBytes);
    // Computed in 64 bits because subtracting 50 from a very low 32-bit score would overflow. With
    // 120 own points the floor is 70: a row with 70 is marked, one with 69 is not.
    const std::int64_t marker_floor = std::int64_t{panel->Point} - kMinimapPointWindow;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::string name = in.pop_string();
        const std::int32_t points = in.pop_int32();
        const float x = in.pop_any_float();
        const float z = in.pop_any_float();
        if (!finite_spot(x, z))
            continue;  // this row only; the others stand
        // The rank comes from the row's place in the message, so a skipped second row leaves ranks
        // 1 and 3 rather than moving the third up.
        if (RankManager* p = RankManager::current.get())
            p->AddRank(i + 1, name, points);
        // The first row is marked whatever its points, so the leader shows even when far below or
        // above the window.
        if (minimap && (i == 0 || points >= marker_floor)) {
            if (mapPrinter* map = mapPrinter::current.get())
                map->EnemyMapSetting(i, engine::Vector2{x, z});
        }
    }
}

void CMainTitle::recv_rank_me(BodyReader& in) {
    // Rank and total are 16-bit on the wire, unlike the points, and are widened here; reading
    // either as 32 bits would shift the fields after it.
    const std::int32_t rank = in.pop_int16();
    const std::int32_t total = in.pop_int16();
    const std::int32_t points = in.pop_int32();
    if (RankManager* panel = RankManager::current.get())
        panel->MyRank(rank, total, points);
}

void CMainTitle::recv_server_msg(BodyReader& in) {
    // Killer first, then victim; both are read before the notice, so a cut-off message shows
    // nothing.
    const std::string killer = in.pop_string();
    const std::string victim = in.pop_string();
    if (world::InfoMsgManager* hud = world::InfoMsgManager::current.get())
        hud->DieMsg(killer, victim);
}

void CMainTitle::recv_resettime(BodyReader& in) {
    const std::int32_t seconds = in.pop_int32();
    if (items::CraftManager* crafts = items::CraftManager::current.get())
        crafts->SetTimer(seconds);
}

}  // namespace battle
