#include "player/my_player.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/navigation.hpp"
#include "engine/time.hpp"
#include "protocol/packet_sender.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_mgr.hpp"
#include "record/security_player_prefs.hpp"
#include "record/state_id.hpp"
#include "record/stored_keys.hpp"
#include "world/battle_manager.hpp"
#include "world/info_msg_manager.hpp"
#include "world/info_ui.hpp"
#include "world/item_numbers.hpp"
#include "world/object_state.hpp"
#include "world/weather.hpp"

namespace player {

namespace {

constexpr std::int32_t kHarshServerA = 2;
constexpr std::int32_t kHarshServerB = 5;
constexpr std::int32_t kTeamServer = 5;
constexpr std::int32_t kTeamOnTeamServer = 2;

// The experience that finishes levels 1 to 30.
constexpr std::array<std::int32_t, 30> kExpTable{
    7,   15,  40,  55,  65,  80,  90,  105, 115, 130,   // 1-10
    140, 150, 170, 190, 210, 230, 250, 270, 290, 310,   // 11-20
    330, 360, 390, 420, 550, 680, 710, 800, 900, 1000,  // 21-30
};
// Beyond the table a fixed need per bracket of levels, up to and including `last_level`.
struct ExpBracket {
    std::int32_t last_level;
    std::int32_t need;
};
constexpr std::array<ExpBracket, 8> kExpBrackets{{
    {35, 2000},
    {40, 4000},
    {45, 7000},
    {60, 10000},
    {70, 20000},
    {75, 40000},
    {80, 70000},
    {90, 80000},
}};
constexpr std::int32_t kNeedFromLevel91 = 500000;
// A level of 0 or below is never stored.
constexpr std::int32_t kNeedOutsideTheCurve = 2000;

// By day unless the day and night cycle says otherwise.
bool is_day() {
    const world::Weather* weather = world::Weather::current.get();
    return weather == nullptr || weather->IsSunMoon;
}

bool harsh_server(std::int32_t index) {
    return index == kHarshServerA || index == kHarshServerB;
}

// The one-game experience boost of the match in progress, on the battle's registry object,
// which lives as long as the match.
class MatchExperienceBoost : public engine::Component {
  public:
    bool active = false;
};

// The boost bought in the lobby, taken from the store (and cleared there) once per match:
// a local unit removed and created again in the same match keeps it, and it never carries
// into the next match. Without a registry the boost is taken for the calling unit alone.
bool take_match_experience_boost() {
    const auto take = [] {
        if (record::SecurityPlayerPrefs::GetInt(record::StoredKey::apExpEx, 0) != 1)
            return false;
        record::SecurityPlayerPrefs::SetInt(record::StoredKey::apExpEx, 0);
        record::SecurityPlayerPrefs::Save();
        return true;
    };
    world::BattleManager* registry = world::BattleManager::current.get();
    if (registry == nullptr)
        return take();
    if (const MatchExperienceBoost* held = registry->get_component<MatchExperienceBoost>())
        return held->active;
    MatchExperienceBoost* held = registry->object().add_component<MatchExperienceBoost>();
    const bool active = take();
    if (held != nullptr)
        held->active = active;
    return active;
}

}  // namespace

MyPlayer* local_player() {
    const world::BattleManager* registry = world::BattleManager::current.get();
    return registry != nullptr ? dynamic_cast<MyPlayer*>(registry->myPlayer.get()) : nullptr;
}

void MyPlayer::show_message(int index) {
    world::InfoMsgManager::show(record::LanguageMgr::GetMsg(index));
}

// ---- life cycle -------------------------------------------------------------------------

void MyPlayer::awake() {
    world::NetworkObj::awake();
    experience_curve_ = world::experience_curve().connect(*this, &MyPlayer::GetMaxExp);
    totals_refresh_ = record::SaveDataMgr::LocalPlayerRefresh().connect(*this, [] {
        if (MyPlayer* player = local_player()) {
            player->SetMaxMana();
            player->SetMaxCol();
        }
    });
}

void MyPlayer::on_enable() {
    ManaSetting(true);
    if (const record::SaveDataMgr* sheet = record::SaveDataMgr::current.get())
        m_Exp = sheet->GetExp();
    serverIndex = record::SecurityPlayerPrefs::GetInt(record::StoredKey::svid, 0);
    if (serverIndex == kTeamServer)
        protocol::CPacketSender::TEAM_SEND_REQ_SEND(kTeamOnTeamServer);
    // The one-game boost belongs to this match: it neither lapses before the first kill
    // nor carries into the next match.
    exp_boost_this_game_ = take_match_experience_boost();
}

void MyPlayer::start() {
    myEquip = get_component<world::CharactorEquip>();
    if (world::CharactorEquip* equipment = myEquip.get())
        equipment->IsMine = true;
    // A stored skin outside a byte is not a skin: reported as none.
    const std::int32_t skin = record::SecurityPlayerPrefs::GetInt(record::StoredKey::Equipskin, 0);
    protocol::CPacketSender::ITEM_EQUIP_REQ(
        world::kSkinSlot, skin >= 0 && skin <= 255 ? static_cast<std::uint8_t>(skin) : 0);
    invoke_repeating("DeadLoop", 1.0f, 0.5f, [this] { DeadLoop(); });
    AddExp(0);
}

void MyPlayer::update() {
    const float dt = engine::time().delta_time();
    if (world::ObjectState* os = objstate.get())
        os->ObjSize = kReach;
    SecondTimer += dt;
    if (SecondTimer >= kSurvivalSeconds)
        survival_tick();
    movingtimer += dt;
    FrameUpdate();
    // The removal countdown may have taken this unit away.
    if (!alive())
        return;
    running_step(dt);
    if (target)
        chase_reports();
    else
        stick_movement();
    ClearuserTimer += dt;
    if (ClearuserTimer >= kCullSeconds) {
        ClearuserTimer = 0.0f;
        cull_far_units();
    }
}

// ---- gauges -----------------------------------------------------------------------------

std::int32_t MyPlayer::clamped(std::int64_t value, std::int32_t max) {
    value = std::max<std::int64_t>(value, 0);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, max));
}

void MyPlayer::SetMan(std::int64_t value) {
    m_Mana = clamped(value, m_maxMana);
}

void MyPlayer::SetCol(std::int64_t value) {
    m_Cold = clamped(value, m_MaxCold);
}

void MyPlayer::SetMana(std::int32_t mana) {
    SetMan(static_cast<std::int64_t>(m_Mana) + mana);
}

void MyPlayer::SetCold(std::int32_t Cold) {
    SetCol(static_cast<std::int64_t>(m_Cold) + Cold);
}

namespace {
// stat x 7 + base, from the character sheet's totals when there is a sheet.
std::int32_t gauge_max(record::StateID stat, std::int32_t base, std::int32_t fallback) {
    const record::SaveDataMgr* sheet = record::SaveDataMgr::current.get();
    if (sheet == nullptr)
        return fallback;
    const std::int64_t v = static_cast<std::int64_t>(sheet->GetState(stat)) * 7 + base;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX));
}
}  // namespace

void MyPlayer::SetMaxMana() {
    m_maxMana = gauge_max(record::StateID::MAN, 30, kBaseMaxMana);
}

void MyPlayer::SetMaxCol() {
    m_MaxCold = gauge_max(record::StateID::LUK, 90, kBaseMaxCold);
}

void MyPlayer::ManaSetting(bool full) {
    SetMaxMana();
    SetMaxCol();
    if (full) {
        m_Cold = m_MaxCold;
        m_Mana = m_maxMana;
    }
}

bool MyPlayer::SpendMana(std::int32_t mana) {
    const std::int64_t rest = static_cast<std::int64_t>(m_Mana) - mana;
    if (rest < 1)
        return false;
    SetMan(rest);
    return true;
}

// Every change is one clamped setting, in this order, so that a gain at a full gauge is
// lost and a later loss counts from the maximum.
void MyPlayer::survival_tick() {
    SetMaxMana();
    SetMaxCol();
    SecondTimer = 0.0f;
    const bool harsh = harsh_server(serverIndex);
    if (harsh) {
        SetCold(-1);
        SetMana(-1);
    }
    const int coat = worn(world::kCoatSlot);
    if (IsIncampFire) {
        SetMana(1);
        SetCold(coat + 6);
        if (IsIncampFireEat) {
            SetMana(3);
            IsIncampFireEat = false;
            show_message(kMsgFireAndFood);
        } else {
            show_message(kMsgFire);
        }
        IsIncampFire = false;
    } else if (is_day()) {
        SetCold(-1);
    } else {
        SetCold(coat - 5);
        SetMana(-1);
        if (harsh) {
            SetCold(-6);
            SetMana(-2);
        }
    }
    SetMana(-2);
    if (m_Cold <= 0)
        show_message(kMsgTooCold);
    if (m_Mana <= 0)
        show_message(kMsgHungry);
    if (IsOutField) {
        show_message(kMsgOutField);
        SetCold(-8);
        SetMana(-8);
        IsOutField = false;
    }
    if (m_Mana > 0 && m_Cold > 0) {
        const world::ObjectState* os = objstate.get();
        if (os != nullptr && os->currentHp < os->maxHp)
            protocol::CPacketSender::HPUP_REQ_REQ_SEND(1);
    } else {
        protocol::CPacketSender::HPUP_REQ_REQ_SEND(-1);
    }
}

// After the networked unit's own step, so that this speed is the one that holds.
void MyPlayer::running_step(float dt) {
    float speed = kWalkSpeed;
    if (IsRuning) {
        if (m_Cold <= 0 || m_Mana <= 0) {
            IsRuning = false;
        } else {
            RunningTimer += dt;
            if (RunningTimer >= kRunDrainSeconds) {
                RunningTimer = 0.0f;
                SetCold(-1);
                SetMana(-1);
            }
            speed = kRunSpeed;
        }
    }
    if (engine::NavMeshAgent* nav = m_Nav.get())
        nav->set_speed(speed);
}

// ---- experience -------------------------------------------------------------------------

std::int32_t MyPlayer::GetMaxExp(std::int32_t iLevel) {
    if (iLevel <= 0)
        return kNeedOutsideTheCurve;
    if (iLevel <= static_cast<std::int32_t>(kExpTable.size()))
        return kExpTable[static_cast<std::size_t>(iLevel - 1)];
    for (const ExpBracket& b : kExpBrackets) {
        if (iLevel <= b.last_level)
            return b.need;
    }
    return kNeedFromLevel91;
}

void MyPlayer::AddExp(std::int32_t Exp) {
    m_Level = record::SecurityPlayerPrefs::GetInt(record::StoredKey::LV, 1);
    if (m_Level > kLastGainingLevel)
        return;
    // Held in 64 bits: the stored experience is not trusted to stay small.
    std::int64_t exp = record::SecurityPlayerPrefs::GetInt(record::StoredKey::EXP, 0);
    const auto boost = static_cast<std::int64_t>(std::nearbyint(static_cast<float>(Exp) * 0.5f));
    if (record::SecurityPlayerPrefs::GetInt(record::StoredKey::apExp, 0) == 1)
        exp += boost;
    if (exp_boost_this_game_)
        exp += boost;
    std::int64_t total = exp + Exp;
    record::SaveDataMgr* sheet = record::SaveDataMgr::current.get();
    while (total >= GetMaxExp(m_Level)) {
        total -= GetMaxExp(m_Level);
        if (m_Level == INT32_MAX)
            break;
        m_Level += 1;
        if (sheet != nullptr)
            sheet->LevelUp(m_Level);
        show_message(kMsgLevelUp);
    }
    m_Exp = record::clamp_to_int32(total);
    if (sheet != nullptr)
        sheet->ChangeData(m_Exp);
}

// ---- the low-health flag ----------------------------------------------------------------

void MyPlayer::DeadLoop() {
    const world::ObjectState* os = objstate.get();
    if (os == nullptr)
        return;
    const std::int32_t dead = record::SecurityPlayerPrefs::GetInt(record::StoredKey::dead, 0);
    // HP against half the maximum, exactly: 2 x HP against the maximum.
    const std::int64_t twice_hp = static_cast<std::int64_t>(os->currentHp) * 2;
    const std::int64_t max_hp = os->maxHp;
    if (dead == 1 && twice_hp >= max_hp) {
        record::SecurityPlayerPrefs::SetInt(record::StoredKey::dead, 0);
        record::SecurityPlayerPrefs::Save();
    } else if (dead == 0 && twice_hp < max_hp) {
        record::SecurityPlayerPrefs::SetInt(record::StoredKey::dead, 1);
        record::SecurityPlayerPrefs::Save();
    }
}

}  // namespace player
