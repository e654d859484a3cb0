#pragma once
// The battle scene's hub for units: the list of every unit keyed by SN, creation and update
// from the battle server's unit messages with the floor test and re-rolls, the local
// player's unit and the camera's target, removal with or without the death motion, and the
// forwarding of the on-screen controls to the local player.
//
// Everything the server reports is untrusted: a non-finite position creates and sends
// nothing, a level outside the template arrays creates nothing, a player's level is kept to
// 1-99 and a monster's to the levels its templates cover (so a kill's experience stays
// bounded), and the registry holds at most the setting world.max_units of units (the local
// player's own unit always finds room): further units are refused, with a log line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "world/network_obj.hpp"
#include "world/sn_index.hpp"

namespace world {

class LocalPlayer;

// Number of monster levels with a template of their own.
inline constexpr int kMonsterLevels = 15;

// The monster templates' resource names for levels 1 to 15: the setting
// "world.monster_templates" when it lists 15 names, otherwise the built-in names.
std::vector<std::string> monster_template_names();
// The built-in name of the monster template of `level` (1 to 15).
std::string default_monster_template_name(int level);

// Where a ray cast straight down from (x, 1000, z) lands.
struct FloorHit {
    bool on_floor = false;  // the first collider hit is tagged "F"
    bool hit_anything = false;
    engine::Vector3 point{0.0f};  // the hit point, or (x, 0, z) when nothing was hit
};
FloorHit cast_floor(float x, float z);

class BattleManager : public engine::Component {
  public:
    static engine::Ref<BattleManager> current;

    std::int32_t m_MySN = 0;
    engine::Ref<LocalPlayer> myPlayer;
    engine::Ref<engine::Button> skillBtn;
    engine::Ref<engine::Object> camTrans;
    std::int32_t Serverindex = 0;
    // Entry level - 1. Empty monster entries are loaded by resource name on first use.
    std::vector<std::optional<engine::Template>> MonsterTemplates =
        std::vector<std::optional<engine::Template>>(kMonsterLevels);
    std::vector<std::optional<engine::Template>> ObjTemplates;
    std::optional<engine::Template> playerTemplate;
    // Adds the local player's own component to its body (scene data, like the templates);
    // without it the own SN's unit is not created.
    std::function<LocalPlayer*(engine::Object& body)> local_player_factory;

    void awake() override;
    // The battle scene ends: every unit's object is destroyed and the list emptied.
    void on_disable() override;

    // Creation and update from USERINFO_REQ, by kind (0, 1, 2, 3).
    void AddMonster(std::int32_t _SN, std::int32_t Hp, std::int32_t maxHp, std::int32_t targetSn,
                    engine::Vector3 pos, std::int32_t level);
    void AddPlayer(std::int32_t _SN, std::int32_t Hp, std::int32_t maxHp, std::int32_t targetSn,
                   engine::Vector3 pos, std::int32_t level);
    void AddObject(std::int32_t _SN, std::int32_t Hp, std::int32_t maxHp, std::int32_t targetSn,
                   engine::Vector3 pos, std::int32_t level);
    void AddUserObject(std::int32_t _SN, std::int32_t Hp, std::int32_t maxHp, std::int32_t targetSn,
                       engine::Vector3 pos, std::int32_t level);
    // Removes the first unit with that SN; with Motion it plays its death and is destroyed
    // 5 seconds later, without at once.
    void DeleteUser(std::int32_t _SN, bool Motion);
    // The first live unit in creation order with that SN, or nullptr. SNs are written only
    // through NetworkObj::SetSN or by the registry, which keep the index in step, so the
    // unit's own SN need not be read again.
    NetworkObj* FindUser(std::int32_t _SN) const {
        const SnIndex::Found* slot = index_.find(_SN);
        return slot != nullptr ? slot->live_unit() : nullptr;
    }

    // On-screen controls (nothing without a local player).
    void RunBegin();
    void RunEnd();
    void AttackClick();
    void MoveBegin();
    void MoveEnd();
    void JoyStickMove(engine::Vector2 _direction);
    // The attack (1) and skill (2) buttons.
    void AnimIndex(std::int32_t iIndex);
    void SkillBtnDisactive();

    // A random spot for a monster (0) or world resource (2); posY carries z in and out.
    void GetrandPos(int type, std::int32_t level, float& posX, float& posY) const;
    void CreateFirst();
    // The units in creation order (destroyed ones read empty).
    std::vector<engine::Ref<NetworkObj>> GetPlayerList() const;
    NetworkObj* FindAllUnit(std::int32_t _SN) const;
    void SetuserSN(int PlayerCount, int SN) {
        (void)PlayerCount;
        (void)SN;
    }

    std::size_t unit_count() const { return count_; }
    // Units the registry holds at most (the setting world.max_units, read when it wakes).
    std::size_t max_units() const { return max_units_; }
    // A unit's SN changed outside the registry: re-key it.
    void unit_sn_changed(NetworkObj& unit);

    static constexpr int kRerollDraws = 3;
    static constexpr int kLocalPlayerDraws = 30;
    static constexpr float kDeathMotionSeconds = 5.0f;
    static constexpr float kSkillLockSeconds = 3.0f;
    static constexpr std::int32_t kSkillHunger = 5;
    static constexpr std::int32_t kMaxPlayerLevel = 99;
    static constexpr std::int64_t kDefaultMaxUnits = 16384;

  private:
    static constexpr std::uint32_t kNoEntry = UINT32_MAX;
    // One unit of the list: its SN, its handle, and its neighbours in creation order. An
    // entry stays where it is in `PlayerArray` while it lives; a removed one is reused.
    struct Entry {
        std::int32_t sn = 0;
        engine::Ref<NetworkObj> unit;
        std::uint32_t prev = kNoEntry;
        std::uint32_t next = kNoEntry;
        bool used = false;
    };

    // The floor test with up to three re-rolls and RESPAWN_REQ; true with the spot to stand
    // on when the reported spot is on the floor.
    bool floor_or_respawn(int kind, std::int32_t sn, std::int32_t level, engine::Vector3 pos,
                          engine::Vector3& spot);
    const engine::Template* monster_template(std::int32_t level);
    const engine::Template* object_template(std::int32_t level) const;
    // A monster or world resource: the floor test (and re-rolls), then place_unit.
    void add_on_floor(int kind, std::int32_t sn, std::int32_t hp, std::int32_t max_hp,
                      std::int32_t target_sn, engine::Vector3 pos, std::int32_t level);
    // Creates or updates a monster, world resource or player-built object at `spot`.
    void place_unit(int kind, std::int32_t sn, std::int32_t hp, std::int32_t max_hp,
                    std::int32_t target_sn, engine::Vector3 spot, std::int32_t level);
    // False (logged) when a new unit of this SN finds the registry full.
    bool has_room_for(std::int32_t sn);
    void append(NetworkObj& unit);
    std::optional<std::uint32_t> entry_of_sn(std::int32_t sn) const;
    // Takes the entry out of the list and the index.
    void erase_entry(std::uint32_t e);
    void reindex();
    // Calls fn(entry) for every entry in creation order.
    template <class Fn>
    void for_each_entry(Fn&& fn) const {
        for (std::uint32_t e = head_; e != kNoEntry; e = PlayerArray[e].next)
            fn(PlayerArray[e]);
    }
    void clear_units();

    // Every unit, in creation order from head_ to tail_ through the entries' links;
    // `index_` maps an SN to the first entry holding it.
    std::vector<Entry> PlayerArray;
    std::vector<std::uint32_t> free_entries_;
    std::uint32_t head_ = kNoEntry;
    std::uint32_t tail_ = kNoEntry;
    std::size_t count_ = 0;
    // Entries added while another entry held their SN (only after an SN was changed behind
    // the registry's back): a removal then looks for the next holder of the SN.
    std::size_t shared_sns_ = 0;
    SnIndex index_;
    std::size_t max_units_ = static_cast<std::size_t>(kDefaultMaxUnits);
    bool refusing_ = false;
};

}  // namespace world
