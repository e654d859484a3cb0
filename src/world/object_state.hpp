#pragma once
// A unit's hit points as the battle server last reported them, its hit-point bar, display
// name and reach. New values from the server wait in a pending slot until the moment the
// attack animation lands its hit; they are then shown with a pooled hit effect, a floating
// damage text and a hit sound. When the local player strikes its target, the loss is also
// the moment of the gathering reward.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"
#include "world/item_numbers.hpp"

namespace world {

class DamageText;
class ObjSoundPlayer;

// Hit effects: indices of the effect pool's templates.
inline constexpr int kEffectNormalHit = 1;
inline constexpr int kEffectAreaLoss = 2;
inline constexpr int kEffectHealing = 3;
inline constexpr int kEffectSkillHit = 4;
// The pooled damage-text template.
inline constexpr std::string_view kDamageTextTemplate = "Dmgtx";

class ObjectState : public engine::Component {
  public:
    // First: a unit's frame reads its size, in the cache line it asks for ahead.
    float ObjSize = 1.5f;
    std::int32_t currentHp = 0;
    std::int32_t maxHp = 0;
    std::string UnitName;
    engine::Ref<engine::Slider> HpSlider;
    engine::Ref<ObjSoundPlayer> soundplayer;
    std::int32_t nameIndex = 0;
    // Pending values from the server; at most one.
    std::vector<std::int32_t> damageList;
    std::int32_t mysn = -1;
    // The material striking this unit yields (0-5), -1 for none.
    std::int32_t hitItemType = -1;

    void awake() override;

    std::int32_t GetHP() const { return currentHp; }
    // Creation and update by the registry: maximum, then value; the bar is hidden.
    void InitMaxHP(std::int32_t hp, std::int32_t max);
    // Queues a server value, replacing one not yet shown.
    void SetHP(std::int32_t hp);
    // Shows a value at once: a loss shows its damage text (and, on the local player's target,
    // the gathering reward); the bar shows between 1 and its maximum.
    void OnHpSet(std::int32_t Hp);
    void HitItem(DamageText* damText);
    void nonEffectDamageApply();
    void DamageApply(int Effectindex);
    void Fireattack() { DamageApply(kEffectNormalHit); }
    void ColdEffect() { DamageApply(kEffectAreaLoss); }
    void SkillAttack() { DamageApply(kEffectSkillHit); }

  private:
    void apply_pending();
    void show_damage_text(engine::Object& text_object, engine::Vector3 position);
};

// The floating text of a damage or a gathering reward (the pooled "Dmgtx"); its first child
// carries the UI text. It faces the main camera and rises 1 unit per second.
class DamageText : public engine::Component {
  public:
    static constexpr engine::Color kLossColor{1.0f, 0.1f, 0.0f, 1.0f};
    static constexpr engine::Color kGainColor{0.0f, 0.5f, 0.0f, 1.0f};

    // A loss in the loss colour; a negative value as its magnitude in the gain colour.
    void OnDamageText(std::int64_t _Damage, bool Critical);
    // The text in the gain colour when Critical, else in the loss colour.
    void OnDamageText(std::string_view msgtext, bool Critical);
    void late_update() override;
    // Hands the text back to the effect pool.
    void DestroyThis();

    // The UI text on the first child, or nullptr.
    engine::Text* text() const;
};

// The gathering reward of each material: item type and name message.
struct GatherReward {
    ItemType item_type;
    int message;
};
// The reward of `hit_item_type`, or nullptr outside 0-5.
const GatherReward* gather_reward(std::int32_t hit_item_type);
// The draw range N of the double-yield chance for a weapon (axes 1-4), 0 for no draw.
int double_yield_range(int weapon);

}  // namespace world
