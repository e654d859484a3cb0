#include "app/autoplay.hpp"

#include "app/autoplay_quests.hpp"
#include "app/autoplay_threats.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math.hpp"
#include "engine/render.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "items/craft_manager.hpp"
#include "items/craft_recipes.hpp"
#include "items/inven_manager.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"
#include "world/battle_manager.hpp"
#include "world/item_numbers.hpp"
#include "world/local_player.hpp"
#include "world/object_state.hpp"
#include "world/unit_kinds.hpp"
#include "world/weather.hpp"

namespace app {

namespace {

constexpr std::array<std::string_view, 6> kLines = {"hello",
                                                    "anyone near the lake?",
                                                    "watch out, monsters here",
                                                    "need wood for a fire",
                                                    "follow me",
                                                    "gg"};

using world::ItemType;

// The best first: what fills the hunger gauge most.
constexpr std::array<ItemType, 3> kFood = {ItemType::COOKEDMEAT, ItemType::RAWMEAT, ItemType::LEAF};
constexpr std::array<ItemType, 2> kBonfires = {ItemType::CAMPFIRE2, ItemType::CAMPFIRE};
constexpr int kBestAxe = 5;

// A finger's tap on the middle of a slot or button, through the scene's event system.
void tap(const engine::Component& target) {
    engine::EventSystem* events = engine::EventSystem::current();
    const engine::RectTransform* rect = target.get_component<engine::RectTransform>();
    if (events == nullptr || rect == nullptr)
        return;
    const std::vector<engine::Vector3> corners = rect->world_corners();
    const engine::Vector2 middle{(corners[0].x + corners[2].x) * 0.5f,
                                 (corners[0].y + corners[2].y) * 0.5f};
    events->pointer_down(middle);
    events->pointer_up(middle);
}

// The first slot holding one of `types`, in their order.
template <std::size_t N>
const items::itemSlot* first_held(const items::InvenManager& bag,
                                  const std::array<ItemType, N>& types) {
    for (ItemType type : types) {
        if (const items::itemSlot* slot = bag.FindItem(type))
            return slot;
    }
    return nullptr;
}

// The stick that walks the player along a direction on the ground: the player turns the
// stick by the camera's heading, so the stick is the direction turned back by it (the
// heading mirrored).
engine::Vector2 stick_towards(engine::Vector3 direction) {
    const engine::Camera* camera = engine::Camera::main();
    const engine::Vector3 forward =
        camera != nullptr ? camera->transform().forward() : engine::axis_forward;
    const engine::Vector3 stick = player::JoystickToEvents::DoDir(
        engine::Vector3(-forward.x, 0.0f, forward.z), engine::Vector2(direction.x, direction.z));
    return engine::normalized(engine::Vector2(stick.x, stick.z));
}

// The craft button worth a tap: an axe (the first or the next tier), a bag, or a bonfire
// while none is held.
const items::CraftSlot* wanted_craft(const items::InvenManager& bag) {
    const items::CraftManager* crafts = items::CraftManager::current.get();
    const engine::Transform* list = crafts != nullptr ? crafts->ContantList.get() : nullptr;
    if (list == nullptr)
        return nullptr;
    const bool fire_held = first_held(bag, kBonfires) != nullptr;
    for (const engine::Transform* child : list->children()) {
        if (child == nullptr || !child->alive())
            continue;
        const items::CraftSlot* button = child->object().get_component<items::CraftSlot>();
        if (button == nullptr)
            continue;
        const ItemType type = button->type;
        const auto worn = world::equipment_number(type);
        const bool axe =
            worn && worn->category == world::kWeaponSlot && worn->number < world::kFirstSword;
        if (axe || type == ItemType::BACKPACK || (type == ItemType::CAMPFIRE && !fire_held))
            return button;
    }
    return nullptr;
}

bool hungry(const player::MyPlayer& me) {
    return std::int64_t{me.GetMana()} * 10 <
           std::int64_t{me.GetMaxmana()} * AutoPlay::kHungryTenths;
}

// What striking a resource yields: fruit, wood, stone.
constexpr std::int32_t kFruitYield = 0;
constexpr std::int32_t kWoodYield = 1;
constexpr std::int32_t kStoneYield = 2;
// Enough wood and stone for a bonfire (15 and 5) and a first bag (10 and 10).
constexpr std::int64_t kWoodWanted = 15;
constexpr std::int64_t kStoneWanted = 10;
constexpr float kRankDistance = 15.0f;

// The player's target still stands: it has hit points left.
bool struck_alive(const player::MyPlayer* me) {
    const world::NetworkObj* target = me != nullptr ? me->target_unit() : nullptr;
    const world::ObjectState* state = target != nullptr ? target->objstate.get() : nullptr;
    return state != nullptr && state->currentHp > 0;
}

bool is_night() {
    const world::Weather* weather = world::Weather::current.get();
    return weather != nullptr && !weather->IsSunMoon;
}

}  // namespace

std::optional<AutoPlay::Walk> AutoPlay::walk_to_resource(const player::MyPlayer& me) const {
    const world::BattleManager* registry = world::BattleManager::current.get();
    if (registry == nullptr)
        return std::nullopt;
    const engine::Vector3 here = me.transform().position();
    const bool wounded = hurt(me);
    // What it strikes first: the material a bonfire and a bag still lack, then any other
    // material, fruit last (first while hungry).
    const items::InvenManager* bag = items::InvenManager::current.get();
    const auto short_of = [bag](ItemType type, std::int64_t wanted) {
        return bag == nullptr || items::held_count(*bag, type) < wanted;
    };
    const bool wood_short = short_of(ItemType::BRANCH, kWoodWanted);
    const bool stone_short = short_of(ItemType::STON, kStoneWanted);
    const bool fruit_first = hungry(me);
    const auto rank = [&](const world::NetworkObj& unit) {
        const world::ObjectState* state = unit.objstate.get();
        const std::int32_t yield = state != nullptr ? state->hitItemType : -1;
        if (yield == kFruitYield)
            return fruit_first ? 0 : 2;
        if ((yield == kWoodYield && wood_short) || (yield == kStoneYield && stone_short))
            return 0;
        return 1;
    };
    // A lower rank is worth a walk of kRankDistance more.
    const world::NetworkObj* best = nullptr;
    float best_score = std::numeric_limits<float>::infinity();
    for (const engine::Ref<world::NetworkObj>& ref : registry->GetPlayerList()) {
        const world::NetworkObj* unit = ref.get();
        if (unit == nullptr || unit->ObjType != world::kKindResource || unit->DeadMode ||
            me.strike_refusal(*unit) != 0 || (wounded && guarded(*unit))) {
            continue;
        }
        const float d = engine::distance(unit->transform().position(), here);
        const float score = d + kRankDistance * static_cast<float>(rank(*unit));
        if (d < world::NetworkObj::kEnemySearchDistance && score < best_score) {
            best_score = score;
            best = unit;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    engine::Vector3 direction = best->transform().position() - here;
    direction.y = 0.0f;
    const float length = engine::length(direction);
    if (length <= kReachDistance)
        return Walk{stick_towards(direction), 0.0, true};
    const double seconds =
        (length - kReachDistance) / static_cast<double>(player::MyPlayer::kWalkSpeed);
    return Walk{stick_towards(direction), std::min(seconds, kWalkSeconds), seconds <= kWalkSeconds};
}

std::optional<AutoPlay::Walk> AutoPlay::walk_to_quest(const player::MyPlayer& me) const {
    const engine::Vector3 here = me.transform().position();
    const std::optional<engine::Vector3> spot = deliverable_quest_spot(here);
    if (!spot)
        return std::nullopt;
    engine::Vector3 direction = *spot - here;
    direction.y = 0.0f;
    const float d = engine::length(direction);
    if (d <= kTalkDistance)
        return std::nullopt;  // waits_at_quest holds
    const double seconds = (d - kTalkDistance) / static_cast<double>(player::MyPlayer::kWalkSpeed);
    return Walk{stick_towards(direction), std::min(seconds, kWalkSeconds), false};
}

bool AutoPlay::waits_at_quest(const player::MyPlayer& me) {
    const engine::Vector3 here = me.transform().position();
    const std::optional<engine::Vector3> spot = deliverable_quest_spot(here);
    if (!spot)
        return false;
    engine::Vector3 direction = *spot - here;
    direction.y = 0.0f;
    return engine::length(direction) <= kTalkDistance;
}

void AutoPlay::use_bag(const player::MyPlayer& me) {
    const items::InvenManager* bag = items::InvenManager::current.get();
    if (bag == nullptr)
        return;
    if (hungry(me)) {
        if (const items::itemSlot* food = first_held(*bag, kFood)) {
            tap(*food);
            return;
        }
    }
    if (const items::CraftSlot* button = wanted_craft(*bag)) {
        tap(*button);
        return;
    }
    for (int axe = kBestAxe; axe >= 1; --axe) {
        const auto type = world::equipment_item_type(world::kWeaponSlot, axe);
        const items::itemSlot* slot = type ? bag->FindItem(*type) : nullptr;
        if (slot == nullptr)
            continue;
        if (me.worn(world::kWeaponSlot) != axe) {
            tap(*slot);
            return;
        }
        break;
    }
    if (!is_night()) {
        bonfire_this_night_ = false;
    } else if (!bonfire_this_night_) {
        if (const items::itemSlot* fire = first_held(*bag, kBonfires)) {
            bonfire_this_night_ = true;
            tap(*fire);
        }
    }
}

void AutoPlay::random_walk(world::BattleManager& registry, const player::MyPlayer* me) {
    if (me != nullptr && home_) {
        engine::Vector3 back = *home_ - me->transform().position();
        back.y = 0.0f;
        if (engine::length(back) > kHomeDistance) {
            // Far from where it came in (it fled, or wandered off): it heads back there.
            registry.JoyStickMove(stick_towards(back));
            return;
        }
    }
    const float angle = std::uniform_real_distribution<float>(0.0f, 6.2831853f)(rng_);
    registry.JoyStickMove(engine::Vector2(std::cos(angle), std::sin(angle)));
}

void AutoPlay::after_frame() {
    world::BattleManager* registry = world::BattleManager::current.get();
    if (registry == nullptr || registry->myPlayer.get() == nullptr)
        return;
    const double now = engine::time().time_as_double();
    if (!chat_started_) {
        chat_started_ = true;
        next_chat_ = now + std::uniform_real_distribution<double>(1.0, kChatSeconds)(rng_);
    }
    const player::MyPlayer* me = player::local_player();
    if (me != nullptr && (!home_ || registry->m_MySN != home_sn_)) {
        home_ = me->transform().position();
        home_sn_ = registry->m_MySN;
    }
    // Hurt with a monster about, it breaks off whatever it does and walks straight away
    // (faster than monsters go), looking again every kFleeSeconds.
    const world::NetworkObj* threat = me != nullptr && hurt(*me) ? nearest_threat(*me) : nullptr;
    if (threat != nullptr && (now >= next_action_ || !fleeing_)) {
        if (!walking_)
            registry->MoveBegin();
        engine::Vector3 away = me->transform().position() - threat->transform().position();
        away.y = 0.0f;
        registry->JoyStickMove(stick_towards(away));
        walking_ = true;
        fleeing_ = true;
        gathering_ = false;
        arriving_ = false;
        next_action_ = now + kFleeSeconds;
    } else if (now >= next_action_ && me != nullptr && waits_at_quest(*me)) {
        // At the NPC of a quest it can deliver: it stands still until the NPC's check
        // shows the talk button.
        if (walking_) {
            registry->MoveEnd();
            walking_ = false;
        }
        fleeing_ = false;
        next_action_ = now + kBagSeconds;
    } else if (now >= next_action_ || (gathering_ && !struck_alive(me))) {
        // The end of a step, or a gathered resource used up before the gathering time ends.
        fleeing_ = false;
        gathering_ = false;
        if ((walking_ && arriving_) || (me != nullptr && close_attacker(*me) != nullptr)) {
            // At the end of a walk, or still set upon by a monster it can take on.
            if (walking_)
                registry->MoveEnd();
            registry->AttackClick();
            const world::NetworkObj* target = me != nullptr ? me->target_unit() : nullptr;
            const bool resource = target != nullptr && target->ObjType == world::kKindResource;
            // A resource its tool cannot take standing nearest, it walks off elsewhere.
            refused_ = resource && me != nullptr && me->strike_refusal(*target) != 0;
            gathering_ = resource && !refused_;
            next_action_ = now + (gathering_ ? kGatherSeconds : kFightSeconds);
            walking_ = false;
        } else {
            // A walk on the way to something farther than one walk goes on without a strike.
            if (!walking_)
                registry->MoveBegin();
            double seconds = kWalkSeconds;
            arriving_ = true;
            if (refused_) {
                refused_ = false;
                random_walk(*registry, me);
            } else if (const std::optional<Walk> walk =
                           me != nullptr ? walk_to_quest(*me) : std::nullopt) {
                registry->JoyStickMove(walk->stick);
                seconds = walk->seconds;
                arriving_ = walk->arrives;
            } else if (const std::optional<Walk> walk =
                           me != nullptr ? walk_to_resource(*me) : std::nullopt) {
                registry->JoyStickMove(walk->stick);
                seconds = walk->seconds;
                arriving_ = walk->arrives;
            } else {
                random_walk(*registry, me);
            }
            next_action_ = now + seconds;
            walking_ = true;
        }
    }
    if (now >= next_bag_) {
        next_bag_ = now + kBagSeconds;
        if (me != nullptr && !quest_step())
            use_bag(*me);
    }
    if (now >= next_chat_) {
        const std::size_t i =
            std::uniform_int_distribution<std::size_t>(0, kLines.size() - 1)(rng_);
        protocol::CPacketSender::CHAT_MSG_REQ_SEND(kLines[i]);
        next_chat_ = now + kChatSeconds;
    }
}

}  // namespace app
