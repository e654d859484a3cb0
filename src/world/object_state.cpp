/*
 * Turns queued hit-point values into what the player sees. SetHP only stores a value; an apply
 * call later takes it out and hands it to OnHpSet, which compares it with currentHp, fills a
 * pooled text and, for the local player's target, lets HitItem replace that text with the
 * gathering reward. Texts and effects come from the current ObjectPool and go back there by name.
 * Without a pool the visuals are left out, but hit points, bar and reward still follow.
 */
#include "world/object_state.hpp"

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/animator.hpp"
#include "engine/math.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/time.hpp"
#include "record/language_mgr.hpp"
#include "world/battle_manager.hpp"
#include "world/items.hpp"
#include "world/local_player.hpp"
#include "world/network_obj.hpp"
#include "world/obj_sound_player.hpp"
#include "world/object_pool.hpp"
#include "world/tip_list_manager.hpp"

namespace world {

namespace {

constexpr int kTipFirstFruit = 1;

// The position in this table is the unit's hitItemType, so the rows must keep their order: type 3
// yields GOLD with message 392.
constexpr std::array<GatherReward, 6> kGatherRewards{{
    {ItemType::LEAF, 386},
    {ItemType::BRANCH, 387},
    {ItemType::STON, 388},
    {ItemType::GOLD, 392},
    {ItemType::DIAMOND, 393},
    {ItemType::AMETHYST, 394},
}};

LocalPlayer* local_player() {
    BattleManager* bm = BattleManager::current.get();
    return bm != nullptr ? bm->myPlayer.get() : nullptr;
}

}  // namespace

const GatherReward* gather_reward(std::int32_t hit_item_type) {
    if (hit_item_type < 0 || hit_item_type >= static_cast<std::int32_t>(kGatherRewards.size())) {
        return nullptr;
    }
    return &kGatherRewards[static_cast<std::size_t>(hit_item_type)];
}

int double_yield_range(int weapon) {
    // HitItem doubles the yield when its draw gives 1, so a smaller range means a better chance; 0
    // means no draw and no doubling.
    switch (weapon) {
        case 1:
            return 10;
        case 2:
            return 5;
        case 3:
            return 3;
        case 4:
            return 2;
        default:
            return 0;
    }
}

void ObjectState::awake() {
    // Read once here, so nameIndex must be set before the unit wakes.
    UnitName = record::LanguageMgr::GetMsg(nameIndex);
    soundplayer = object().get_component_in_children<ObjSoundPlayer>(true);
}

// Writes currentHp directly instead of through OnHpSet, so setting up a unit shows no damage text
// and gives no reward.
void ObjectState::InitMaxHP(std::int32_t hp, std::int32_t max) {
    maxHp = max;
    currentHp = hp;
    if (engine::Slider* bar = HpSlider.get()) {
        bar->set_max_value(static_cast<float>(max));
        bar->set_value(static_cast<float>(hp));
        bar->object().set_active(false);
    }
}

void ObjectState::SetHP(std::int32_t hp) {
    // Values are totals, not losses, so dropping an older one loses nothing: at 100, a queued 80
    // replaced by 60 shows a single loss of 40.
    damageList.clear();
    damageList.push_back(hp);
}

void ObjectState::show_damage_text(engine::Object& text_object, engine::Vector3 position) {
    // Moved before it is activated, so the text does not appear at the spot where it was last
    // used.
    text_object.transform().set_position(position);
    text_object.set_active(true);
}

void ObjectState::OnHpSet(std::int32_t Hp) {
    // Server values are untrusted: the difference of two int32 needs 64 bits.
    const std::int64_t loss = static_cast<std::int64_t>(currentHp) - static_cast<std::int64_t>(Hp);
    // From 100 to 70 the loss is 30 and a text shows; from 70 to 90 it is -20 and only the bar
    // changes.
    if (loss >= 1) {
        ObjectPool* pool = ObjectPool::current.get();
        engine::Object* text_object =
            pool != nullptr ? pool->GetObject(kDamageTextTemplate) : nullptr;
        engine::Ref<DamageText> text;
        if (text_object != nullptr) {
            text = text_object->get_component<DamageText>();
            if (DamageText* t = text.get())
                t->OnDamageText(loss, false);
            show_damage_text(*text_object,
                             transform().position() + engine::Vector3(0.0f, 2.0f, 0.0f));
        }
        // -1 means the serial is not known yet; it is looked up at a loss and then kept for the
        // target test below.
        if (mysn == -1) {
            if (const NetworkObj* unit = get_component<NetworkObj>())
                mysn = unit->GetSN();
        }
        const LocalPlayer* me = local_player();
        if (me != nullptr && me->target && me->m_targetSn == mysn) {
            // Runs after the loss text is filled, because a reward overwrites it; a unit without a
            // material keeps the number. The text may be null here, and the reward is still given.
            HitItem(text.get());
            if (DamageText* t = text.get()) {
                engine::Object& o = t->object();
                // One unit up instead of two, and one unit back along the text's own forward axis,
                // which late_update copies from the main camera.
                const engine::Vector3 at = transform().position() +
                                           engine::Vector3(0.0f, 1.0f, 0.0f) -
                                           o.transform().forward();
                show_damage_text(o, at);
            }
        }
    }
    // Stored only now, since the loss above is measured against the old value.
    currentHp = Hp;
    if (engine::Slider* bar = HpSlider.get()) {
        bar->set_value(static_cast<float>(Hp));
        // With a maximum of 100 the bar is hidden at 100, shown at 60 and hidden again at 0.
        const bool show = currentHp >= 1 && bar->value() != bar->max_value();
        bar->object().set_active(show);
    }
}

void ObjectState::HitItem(DamageText* damText) {
    const LocalPlayer* me = local_player();
    const int weapon = me != nullptr ? me->worn(kWeaponSlot) : 0;
    const int n = double_yield_range(weapon);
    const int r = n > 0 ? engine::random().range_int(0, n) : 0;
    const bool doubled = r == 1;
    const int count = doubled ? 2 : 1;
    const GatherReward* reward = gather_reward(hitItemType);
    if (reward == nullptr)
        return;
    // Credited before any display step, so a missing text or animator does not cost the player the
    // item.
    backpack_receiver()(reward->item_type, count);
    if (reward->item_type == ItemType::LEAF)
        TipListManager::set_index(kTipFirstFruit);
    if (damText != nullptr) {
        // A doubled GOLD strike shows message 392 followed by " +2" in the gain colour, a plain
        // one " +1" in the loss colour.
        damText->OnDamageText(
            record::LanguageMgr::GetMsg(reward->message) + (doubled ? " +2" : " +1"), doubled);
    }
    if (engine::Animator* a = get_component<engine::Animator>())
        a->set_trigger(unit_anim_parameters().hit);
    play_object_audio(object());
}

void ObjectState::apply_pending() {
    // Taken out first: nothing that showing a value triggers can change the list under us.
    std::vector<std::int32_t> pending;
    pending.swap(damageList);
    for (std::int32_t hp : pending) {
        // Showing a value calls out to other objects, so the unit is checked again before each
        // one.
        if (!alive())
            return;
        OnHpSet(hp);
    }
}

void ObjectState::nonEffectDamageApply() {
    apply_pending();
}

void ObjectState::DamageApply(int Effectindex) {
    // The value is shown before the effect; if the unit is gone afterwards, its transform must not
    // be used for placing one.
    apply_pending();
    if (!alive())
        return;
    ObjectPool* pool = ObjectPool::current.get();
    if (engine::Object* effect = pool != nullptr ? pool->GetObject(Effectindex) : nullptr) {
        effect->transform().set_position(transform().position() +
                                         engine::Vector3(0.0f, 1.0f, 0.0f));
        // The effect follows the unit and can be destroyed with it, which is why a fetch from the
        // pool has to expect dead references. The local scale is relative to the parent, so it is
        // set after this.
        effect->transform().set_parent(&transform(), true);
        effect->transform().set_local_scale(engine::Vector3(1.0f));
        effect->set_active(true);
    }
    if (Effectindex == kEffectNormalHit) {
        if (ObjSoundPlayer* sp = soundplayer.get())
            sp->Hit();
    }
}

// ---- DamageText -------------------------------------------------------------------------

engine::Text* DamageText::text() const {
    engine::Transform* child = transform().child(0);
    if (child == nullptr || !child->alive())
        return nullptr;
    return child->object().get_component<engine::Text>();
}

void DamageText::OnDamageText(std::int64_t _Damage, bool /*Critical*/) {
    engine::Text* t = text();
    if (t == nullptr)
        return;
    // For -20 the cast gives 2^64 - 20, and subtracting that from 0 wraps round to 20.
    if (_Damage < 0) {
        // The magnitude, taken without overflowing at the lowest value.
        t->set_text(fmt::format("{}", 0ull - static_cast<unsigned long long>(_Damage)));
        t->set_color(kGainColor);
    } else {
        t->set_text(fmt::format("{}", _Damage));
        t->set_color(kLossColor);
    }
}

void DamageText::OnDamageText(std::string_view msgtext, bool Critical) {
    engine::Text* t = text();
    if (t == nullptr)
        return;
    t->set_text(msgtext);
    t->set_color(Critical ? kGainColor : kLossColor);
}

void DamageText::late_update() {
    if (const engine::Camera* cam = engine::Camera::main()) {
        transform().set_rotation(cam->transform().rotation());
    }
    transform().translate(engine::Vector3(0.0f, engine::time().delta_time(), 0.0f), false);
}

void DamageText::DestroyThis() {
    // Calling this again for a text already returned does not list it twice, as PoolObject finds
    // it in its list.
    if (ObjectPool* pool = ObjectPool::current.get())
        pool->PoolObject(object());
}

}  // namespace world
