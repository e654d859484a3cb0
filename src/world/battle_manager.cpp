/*
 * Turns unit reports into scene objects and keeps a registry of them by SN. A report must have a
 * finite position; a downward ray then gives the height, and the unit already known under that SN
 * is updated or a new one is instantiated from a template and appended. Monsters and world
 * resources reported off the floor only lead to a respawn request. Removal ends the unit's object
 * first and takes its entry out last. The links in PlayerArray, count_, index_ and shared_sns_
 * describe the same list, so code that changes one has to keep the others in step.
 */
#include "world/battle_manager.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/animator.hpp"
#include "engine/current.hpp"
#include "engine/log.hpp"
#include "engine/navigation.hpp"
#include "engine/physics.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/time.hpp"
#include "protocol/packet_sender.hpp"
#include "record/security_player_prefs.hpp"
#include "record/stored_keys.hpp"
#include "world/cam_follow.hpp"
#include "world/local_player.hpp"
#include "world/network_obj.hpp"
#include "world/obj_sound_player.hpp"
#include "world/object_state.hpp"
#include "world/spawn_ranges.hpp"
#include "world/unit_kinds.hpp"

namespace world {

engine::Ref<BattleManager> BattleManager::current;

namespace {

// Also the height sent in the respawn request, so a change here alters that message as well as the
// floor rays. A collider above this height is not seen.
constexpr float kRayHeight = 1000.0f;
constexpr const char* kCameraTargetChild = "BarbarianPelvis";

// The reported y is not checked because it is never used: units take their height from the floor
// ray.
bool finite_spot(engine::Vector3 pos) {
    return std::isfinite(pos.x) && std::isfinite(pos.z);
}

engine::Quaternion random_heading() {
    return engine::euler(0.0f, static_cast<float>(engine::random().range_int(0, 360)), 0.0f);
}

// The template entry `level - 1` of `templates`, or nullptr outside it or when empty.
const engine::Template* entry_of(const std::vector<std::optional<engine::Template>>& templates,
                                 std::int32_t level) {
    // Widened before the subtraction, because the lowest 32-bit level minus 1 would overflow.
    // Level 0 gives -1 and so nullptr; level 15 reads entry 14.
    const std::int64_t index = static_cast<std::int64_t>(level) - 1;
    if (index < 0 || index >= static_cast<std::int64_t>(templates.size()))
        return nullptr;
    const auto& entry = templates[static_cast<std::size_t>(index)];
    return entry ? &*entry : nullptr;
}

void set_agent_enabled(NetworkObj& unit, bool on) {
    if (engine::NavMeshAgent* nav = unit.m_Nav.get())
        nav->set_enabled(on);
}

}  // namespace

std::string default_monster_template_name(int level) {
    // Pads to two digits: level 3 gives "Monster03", level 12 "Monster12".
    return fmt::format("Monster{:02}", level);
}

std::vector<std::string> monster_template_names() {
    std::vector<std::string> names = engine::settings().get_list("world.monster_templates");
    // A list of any other length is dropped whole rather than topped up, so callers can index the
    // result with level - 1 for every level from 1 to kMonsterLevels.
    if (names.size() == static_cast<std::size_t>(kMonsterLevels))
        return names;
    names.clear();
    for (int level = 1; level <= kMonsterLevels; ++level) {
        names.push_back(default_monster_template_name(level));
    }
    return names;
}

FloorHit cast_floor(float x, float z) {
    FloorHit out;
    out.point = engine::Vector3(x, 0.0f, z);
    const auto hit =
        engine::raycast(engine::Vector3(x, kRayHeight, z), engine::Vector3(0.0f, -1.0f, 0.0f));
    if (!hit)
        return out;
    out.hit_anything = true;
    out.point = hit->point;
    const engine::Object* o = hit->object.get();
    // Only the first collider counts. Floor underneath a roof or another obstacle is not reached:
    // on_floor stays false and point lies on the obstacle.
    out.on_floor = o != nullptr && o->compare_tag(kFloorTag);
    return out;
}

// ---- life cycle -------------------------------------------------------------------------

void BattleManager::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single BattleManager");
    // Selects the spawn ranges in GetrandPos and AddPlayer, so it has to be read before the first
    // unit report is handled.
    Serverindex = record::SecurityPlayerPrefs::GetInt(record::StoredKey::svid, 0);
    // Kept to at least 1 before the cast: a negative setting turned into size_t would become a
    // huge number and lift the limit altogether.
    max_units_ = static_cast<std::size_t>(
        std::max<std::int64_t>(engine::settings().get_int("world.max_units", kDefaultMaxUnits), 1));
}

// The entries are emptied but the vector keeps its size, so monster_template can load them again
// by name on the next use. ObjTemplates and playerTemplate are left as they are.
void BattleManager::on_disable() {
    clear_units();
    for (auto& entry : MonsterTemplates)
        entry.reset();
}

void BattleManager::clear_units() {
    // Taken out first, so that nothing a destroy sets off can change the list being walked.
    std::vector<engine::Ref<NetworkObj>> units = GetPlayerList();
    PlayerArray.clear();
    free_entries_.clear();
    head_ = tail_ = kNoEntry;
    count_ = 0;
    shared_sns_ = 0;
    index_.clear();
    for (const engine::Ref<NetworkObj>& ref : units) {
        if (NetworkObj* unit = ref.get())
            engine::destroy(unit->object());
    }
}

// ---- the list ---------------------------------------------------------------------------

std::optional<std::uint32_t> BattleManager::entry_of_sn(std::int32_t sn) const {
    // Unlike FindUser, this also returns an entry whose unit has already been destroyed, which
    // lets append and DeleteUser clear such leftovers.
    if (const SnIndex::Found* slot = index_.find(sn))
        return slot->entry;
    return std::nullopt;
}

bool BattleManager::has_room_for(std::int32_t sn) {
    // The own SN passes even at the limit, so count_ can exceed max_units_.
    if (count_ < max_units_ || sn == m_MySN) {
        refusing_ = false;
        return true;
    }
    // Logs once per run of refusals. With a limit of 100 and 100 units, the first refusal is
    // logged and the next ones are silent until a check succeeds and clears the flag.
    if (!refusing_) {
        refusing_ = true;
        engine::log_error(fmt::format(
            "the battle already holds {} units (world.max_units); further units are refused",
            count_));
    }
    return false;
}

// The unit's m_SN must be set before this call, since both the entry and the index are keyed by
// it. New units join at the tail whichever slot they get: if slot 1 of 0, 1, 2 was freed, the next
// unit takes slot 1 and the list reads 0, 2, 1. Code that needs creation order must therefore
// follow the links, not the slot numbers.
void BattleManager::append(NetworkObj& unit) {
    // An entry whose unit was destroyed elsewhere gives way to the new unit of its SN.
    if (auto e = entry_of_sn(unit.m_SN)) {
        if (!PlayerArray[*e].unit)
            erase_entry(*e);
    }
    std::uint32_t e = 0;
    if (!free_entries_.empty()) {
        e = free_entries_.back();
        free_entries_.pop_back();
    } else {
        e = static_cast<std::uint32_t>(PlayerArray.size());
        PlayerArray.emplace_back();
    }
    // Taken only after the possible emplace_back, which can move the vector's storage and would
    // leave an earlier reference dangling.
    Entry& entry = PlayerArray[e];
    entry = Entry{unit.m_SN, engine::Ref<NetworkObj>(&unit), tail_, kNoEntry, true};
    if (tail_ != kNoEntry)
        PlayerArray[tail_].next = e;
    else
        head_ = e;
    tail_ = e;
    ++count_;
    // A false result means an earlier entry already holds this SN and keeps the index; the new one
    // is only counted as shared.
    if (!index_.insert_first(unit.m_SN, e, entry.unit))
        ++shared_sns_;
}

// Unlinks the entry, then repairs the index. Say slots 0 and 1 both hold SN 7, so shared_sns_ is
// 1. Erasing slot 1 leaves the index on slot 0 and lowers the count to 0. Erasing slot 0 instead
// removes the index record, walks from head_ to slot 1, indexes that and lowers the count to 0. An
// unused or out-of-range slot is ignored, so a second erase does not corrupt the free list.
void BattleManager::erase_entry(std::uint32_t e) {
    if (e >= PlayerArray.size() || !PlayerArray[e].used)
        return;
    Entry& entry = PlayerArray[e];
    // Copied out because the entry is reset before the index is looked up by this SN.
    const std::int32_t sn = entry.sn;
    if (entry.prev != kNoEntry)
        PlayerArray[entry.prev].next = entry.next;
    else
        head_ = entry.next;
    if (entry.next != kNoEntry)
        PlayerArray[entry.next].prev = entry.prev;
    else
        tail_ = entry.prev;
    entry = Entry{};
    free_entries_.push_back(e);
    --count_;
    const SnIndex::Found* slot = index_.find(sn);
    if (slot == nullptr || slot->entry != e) {
        // A later holder of a shared SN left: the index names the first one still.
        if (shared_sns_ > 0)
            --shared_sns_;
        return;
    }
    index_.erase(sn);
    // Without shared SNs there is no other holder to look for, which spares ordinary removals the
    // walk through the whole list.
    if (shared_sns_ == 0)
        return;
    // The SN was shared: the next holder in creation order takes the index.
    for (std::uint32_t i = head_; i != kNoEntry; i = PlayerArray[i].next) {
        if (PlayerArray[i].sn == sn) {
            index_.insert_first(sn, i, PlayerArray[i].unit);
            --shared_sns_;
            return;
        }
    }
}

// Walks in creation order so that the earliest holder of a shared SN wins the index, as it does
// when units are appended one by one.
void BattleManager::reindex() {
    index_.clear();
    shared_sns_ = 0;
    for (std::uint32_t e = head_; e != kNoEntry; e = PlayerArray[e].next) {
        if (!index_.insert_first(PlayerArray[e].sn, e, PlayerArray[e].unit))
            ++shared_sns_;
    }
}

void BattleManager::unit_sn_changed(NetworkObj& unit) {
    for (std::uint32_t e = head_; e != kNoEntry; e = PlayerArray[e].next) {
        // Matched by address, because the unit no longer carries the SN its entry was stored
        // under. The whole index is rebuilt since other entries may hold the old or the new SN.
        if (PlayerArray[e].unit.get() == &unit) {
            PlayerArray[e].sn = unit.m_SN;
            reindex();
            return;
        }
    }
}

std::vector<engine::Ref<NetworkObj>> BattleManager::GetPlayerList() const {
    std::vector<engine::Ref<NetworkObj>> out;
    out.reserve(count_);
    for_each_entry([&](const Entry& e) { out.push_back(e.unit); });
    return out;
}

// Searches the scene by tag instead of the registry, so it can return a tagged unit that was never
// appended. AddPlayer does not put this tag on the local player's object.
NetworkObj* BattleManager::FindAllUnit(std::int32_t _SN) const {
    const std::vector<engine::Object*> tagged = engine::find_all_with_tag(kEnemyTag);
    for (engine::Object* o : tagged) {
        if (o == nullptr || !o->alive())
            continue;
        if (NetworkObj* unit = o->get_component<NetworkObj>();
            unit != nullptr && unit->m_SN == _SN) {
            return unit;
        }
    }
    return nullptr;
}

// ---- spots ------------------------------------------------------------------------------

void BattleManager::GetrandPos(int type, std::int32_t level, float& posX, float& posY) const {
    // posY must hold a z value on entry because spawn_range receives it; posX is only written.
    // When floor_or_respawn draws repeatedly, each draw's z is the input of the next.
    const SpawnRange r = spawn_range(Serverindex, type, level, posY);
    posX = static_cast<float>(engine::random().range_int(r.x_low, r.x_high));
    posY = static_cast<float>(engine::random().range_int(r.z_low, r.z_high));
}

bool BattleManager::floor_or_respawn(int kind, std::int32_t sn, std::int32_t level,
                                     engine::Vector3 pos, engine::Vector3& spot) {
    const FloorHit first = cast_floor(pos.x, pos.z);
    if (first.on_floor) {
        spot = first.point;
        return true;
    }
    float x = pos.x;
    float z = pos.z;
    // Stops at the first draw that lands on the floor. If all three miss, the last one is sent
    // anyway, so the request does not guarantee a floor spot. On this path `spot` stays unset, and
    // a unit that already exists is not moved.
    for (int draw = 1; draw <= kRerollDraws; ++draw) {
        GetrandPos(kind, level, x, z);
        if (cast_floor(x, z).on_floor)
            break;
    }
    // The server moves the unit and announces it again; nothing is created now.
    protocol::CPacketSender::RESPAWN_REQ_SEND(sn, engine::Vector3(x, kRayHeight, z));
    return false;
}

const engine::Template* BattleManager::monster_template(std::int32_t level) {
    if (const engine::Template* t = entry_of(MonsterTemplates, level))
        return t;
    if (level < 1 || level > kMonsterLevels)
        return nullptr;
    // MonsterTemplates is public and may have been replaced by a shorter list; the assignment
    // below needs an entry for every built-in level.
    if (MonsterTemplates.size() < static_cast<std::size_t>(kMonsterLevels)) {
        MonsterTemplates.resize(kMonsterLevels);
    }
    const std::vector<std::string> names = monster_template_names();
    // A loaded template is stored and reused. A failed load leaves the entry empty, so the next
    // report of that level tries again.
    if (const engine::Template* loaded =
            engine::load_resource(names[static_cast<std::size_t>(level - 1)])) {
        MonsterTemplates[static_cast<std::size_t>(level - 1)] = *loaded;
    }
    return entry_of(MonsterTemplates, level);
}

const engine::Template* BattleManager::object_template(std::int32_t level) const {
    return entry_of(ObjTemplates, level);
}

// ---- creation and update ----------------------------------------------------------------

void BattleManager::place_unit(int kind, std::int32_t sn, std::int32_t hp, std::int32_t max_hp,
                               std::int32_t target_sn, engine::Vector3 spot, std::int32_t level) {
    NetworkObj* known = FindUser(sn);
    engine::Object* obj = nullptr;
    if (known != nullptr) {
        // The clamp applies to updates only. With 15 templates, a known monster reported at level
        // 40 is stored as 15, while a new one at 40 finds no template below and is not created.
        // The inner max keeps the upper bound at 1 or more when the list is empty, as std::clamp
        // requires.
        if (kind == kKindMonster) {
            set_agent_enabled(*known, false);
            // A monster's level stays among the levels its templates cover.
            level = std::clamp<std::int32_t>(
                level, 1,
                std::max<std::int32_t>(static_cast<std::int32_t>(MonsterTemplates.size()), 1));
        }
        obj = &known->object();
    } else {
        const engine::Template* t =
            kind == kKindMonster ? monster_template(level) : object_template(level);
        // The template is tested first, so a level without one neither logs a full registry nor
        // changes the refusing state.
        if (t == nullptr || !has_room_for(sn))
            return;
        obj = engine::instantiate(*t, spot, engine::identity_rotation());
        if (obj == nullptr)
            return;
    }
    obj->transform().set_position(spot);
    NetworkObj* unit = obj->get_component<NetworkObj>();
    if (unit == nullptr)
        unit = obj->add_component<NetworkObj>();
    if (unit == nullptr)
        return;
    obj->set_tag(kEnemyTag);
    // Written directly rather than through SetSN: a known unit already has this SN, and a new one
    // is indexed by the append below, which must come after this line.
    unit->m_SN = sn;
    if (ObjectState* os = obj->get_component<ObjectState>())
        os->InitMaxHP(hp, max_hp);
    unit->ObjType = kind;
    unit->originPos = obj->transform().position();
    unit->m_Level = level;
    if (known == nullptr)
        append(*unit);
    unit->SetTargetsn(target_sn);
    obj->transform().set_rotation(random_heading());
    if (kind == kKindMonster)
        set_agent_enabled(*unit, true);
}

void BattleManager::add_on_floor(int kind, std::int32_t sn, std::int32_t hp, std::int32_t max_hp,
                                 std::int32_t target_sn, engine::Vector3 pos, std::int32_t level) {
    if (!finite_spot(pos))
        return;
    engine::Vector3 spot;
    if (!floor_or_respawn(kind, sn, level, pos, spot))
        return;
    place_unit(kind, sn, hp, max_hp, target_sn, spot, level);
}

void BattleManager::AddMonster(std::int32_t _SN, std::int32_t Hp, std::int32_t maxHp,
                               std::int32_t targetSn, engine::Vector3 pos, std::int32_t level) {
    add_on_floor(kKindMonster, _SN, Hp, maxHp, targetSn, pos, level);
}

void BattleManager::AddObject(std::int32_t _SN, std::int32_t Hp, std::int32_t maxHp,
                              std::int32_t targetSn, engine::Vector3 pos, std::int32_t level) {
    add_on_floor(kKindResource, _SN, Hp, maxHp, targetSn, pos, level);
}

void BattleManager::AddUserObject(std::int32_t _SN, std::int32_t Hp, std::int32_t maxHp,
                                  std::int32_t targetSn, engine::Vector3 pos, std::int32_t level) {
    if (!finite_spot(pos))
        return;
    // There is no floor test or re-roll here. The object keeps its reported x and z and stands on
    // whatever the ray hits, or at height 0 when it hits nothing.
    const FloorHit ray = cast_floor(pos.x, pos.z);
    place_unit(kKindUserObject, _SN, Hp, maxHp, targetSn,
               engine::Vector3(pos.x, ray.point.y, pos.z), level);
}

void BattleManager::AddPlayer(std::int32_t _SN, std::int32_t Hp, std::int32_t maxHp,
                              std::int32_t targetSn, engine::Vector3 pos, std::int32_t level) {
    if (!finite_spot(pos))
        return;
    NetworkObj* known = FindUser(_SN);
    const bool local = _SN == m_MySN;
    // Only a new unit needs the template and a free place; a known one is updated even when the
    // registry is full.
    if (known == nullptr && (!playerTemplate || !has_room_for(_SN)))
        return;
    level = std::clamp<std::int32_t>(level, 1, kMaxPlayerLevel);
    // Without the factory the own unit can still be updated if it already has its LocalPlayer
    // component, but it cannot be created or converted.
    if (local && !local_player_factory &&
        (known == nullptr || known->get_component<LocalPlayer>() == nullptr)) {
        return;
    }

    FloorHit ray = cast_floor(pos.x, pos.z);
    if (local) {
        const SpawnRange r = local_player_range(Serverindex);
        // Only the local player is moved to another spot, with up to 30 draws after the reported
        // one fails. If they all miss, the last ray's point is used. Other players stand at the
        // reported spot even off the floor.
        for (int draw = 0; draw < kLocalPlayerDraws && !ray.on_floor; ++draw) {
            const float x = static_cast<float>(engine::random().range_int(r.x_low, r.x_high));
            const float z = static_cast<float>(engine::random().range_int(r.z_low, r.z_high));
            ray = cast_floor(x, z);
        }
    }

    engine::Object* obj = nullptr;
    if (known != nullptr) {
        set_agent_enabled(*known, false);
        obj = &known->object();
    } else {
        obj = engine::instantiate(*playerTemplate, ray.point, engine::identity_rotation());
        if (obj == nullptr)
            return;
    }
    obj->transform().set_position(ray.point);

    NetworkObj* unit = nullptr;
    if (local) {
        LocalPlayer* me = obj->get_component<LocalPlayer>();
        if (me == nullptr) {
            // A plain unit component on the object gives way to the local player's.
            if (NetworkObj* plain = obj->get_component<NetworkObj>()) {
                // The old entry's handle is emptied and the index rebuilt before the plain
                // component is destroyed, so FindUser cannot return it. Setting `known` to null
                // then makes the append below run, which drops the emptied entry of this SN and
                // adds the local player at the tail.
                for (Entry& e : PlayerArray) {
                    if (e.used && e.unit.get() == plain)
                        e.unit.reset();
                }
                reindex();
                engine::destroy(*plain);
                known = nullptr;
            }
            me = local_player_factory(*obj);
        }
        if (me == nullptr)
            return;
        unit = me;
        me->m_SN = _SN;
        if (ObjectState* os = obj->get_component<ObjectState>())
            os->InitMaxHP(Hp, maxHp);
        myPlayer = engine::Ref<LocalPlayer>(me);
        if (engine::Object* cam = camTrans.get()) {
            // The camera follows the pelvis child when the body has one, otherwise the root
            // transform.
            engine::Transform* pelvis = obj->transform().find(kCameraTargetChild);
            CamFollow::follow(*cam, pelvis != nullptr ? *pelvis : obj->transform().root());
        }
        if (known == nullptr)
            append(*me);
        me->SetTargetsn(targetSn);
        me->m_Level = level;
        me->ObjType = kKindPlayer;
    } else {
        unit = obj->get_component<NetworkObj>();
        if (unit == nullptr)
            unit = obj->add_component<NetworkObj>();
        if (unit == nullptr)
            return;
        unit->m_SN = _SN;
        if (ObjectState* os = obj->get_component<ObjectState>())
            os->InitMaxHP(Hp, maxHp);
        unit->ObjType = kKindPlayer;
        if (known == nullptr)
            append(*unit);
        obj->set_tag(kEnemyTag);
        unit->SetTargetsn(targetSn);
        unit->m_Level = level;
    }
    set_agent_enabled(*unit, true);
}

// ---- removal ----------------------------------------------------------------------------

void BattleManager::DeleteUser(std::int32_t _SN, bool Motion) {
    const auto found = entry_of_sn(_SN);
    if (!found)
        return;
    // A copy of the handle, not a reference into PlayerArray, because the calls below may change
    // the list.
    const engine::Ref<NetworkObj> entry = PlayerArray[*found].unit;
    if (NetworkObj* unit = entry.get()) {
        engine::Object& obj = unit->object();
        if (ObjectState* os = obj.get_component<ObjectState>())
            os->OnHpSet(0);
        if (LocalPlayer* me = myPlayer.get()) {
            // The local player lets go of its target before that unit is destroyed.
            if (const NetworkObj* target = me->target_unit();
                target != nullptr && target->m_SN == _SN) {
                me->Targetnull();
            }
        }
        if (Motion) {
            // The body stays for the death motion but loses its agent, state and unit components.
            // The SN is released at the end of this call, so a new unit can take it while the body
            // is still lying there.
            obj.set_tag(kDyingTag);
            if (engine::Animator* a = obj.get_component<engine::Animator>())
                a->set_trigger(unit_anim_parameters().Die);
            // The sound player is reached through ObjectState, so its death sound has to start
            // before that component is destroyed.
            if (ObjectState* os = obj.get_component<ObjectState>()) {
                if (ObjSoundPlayer* sp = os->soundplayer.get())
                    sp->Dead();
            }
            if (engine::NavMeshAgent* nav = obj.get_component<engine::NavMeshAgent>())
                engine::destroy(*nav);
            if (ObjectState* os = obj.get_component<ObjectState>())
                engine::destroy(*os);
            if (NetworkObj* u = entry.get())
                engine::destroy(*u);
            engine::destroy(obj, kDeathMotionSeconds);
        } else {
            engine::destroy(obj);
        }
    }
    // What ran above may have changed the list: find the entry again before taking it out.
    if (const auto now = entry_of_sn(_SN))
        erase_entry(*now);
}

// ---- controls ---------------------------------------------------------------------------

void BattleManager::RunBegin() {
    if (LocalPlayer* me = myPlayer.get())
        me->RunBegin();
}
void BattleManager::RunEnd() {
    if (LocalPlayer* me = myPlayer.get())
        me->RunEnd();
}
void BattleManager::AttackClick() {
    if (LocalPlayer* me = myPlayer.get())
        me->AttackClick();
}
void BattleManager::MoveBegin() {
    if (LocalPlayer* me = myPlayer.get())
        me->MoveBegin();
}
void BattleManager::MoveEnd() {
    if (LocalPlayer* me = myPlayer.get())
        me->MoveEnd();
}
void BattleManager::JoyStickMove(engine::Vector2 _direction) {
    if (LocalPlayer* me = myPlayer.get())
        me->JoyStickMove(_direction);
}

void BattleManager::AnimIndex(std::int32_t iIndex) {
    LocalPlayer* me = myPlayer.get();
    if (me == nullptr)
        return;
    std::int32_t index = iIndex;
    if (iIndex == 2) {
        // The skill needs at least kSkillHunger. With 4 the press becomes the plain attack (index
        // 1) and the button stays usable; with 5 the skill plays and the button is locked.
        if (me->GetMana() >= kSkillHunger) {
            if (engine::Button* b = skillBtn.get())
                b->set_interactable(false);
        } else {
            index = 1;
        }
        // Each press restarts the timer. After a press without enough mana at 0 s and a successful
        // one at 2 s, the button unlocks at 5 s; without the cancel, the first timer would unlock
        // it at 3 s.
        cancel_invoke("SkillBtnDisactive");
        invoke("SkillBtnDisactive", kSkillLockSeconds, [this] { SkillBtnDisactive(); });
    }
    me->AttackClick();
    // Read again because the attack call may have ended the local player.
    if (LocalPlayer* still = myPlayer.get())
        still->SetAtkAnim(index);
}

void BattleManager::SkillBtnDisactive() {
    if (engine::Button* b = skillBtn.get())
        b->set_interactable(true);
}

void BattleManager::CreateFirst() {
    // Reports the local player's current position under the own SN; without a local player nothing
    // is sent.
    if (LocalPlayer* me = myPlayer.get())
        protocol::CPacketSender::MOVING_USER_REQ_SEND(m_MySN, me->transform().position());
}

}  // namespace world
