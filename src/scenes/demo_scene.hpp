#pragma once
// The effect demonstration scene (build index kDemoScene): the effect browser with its
// twelve effects, the gun in front of a row of targets of every physic material (and one of
// none) plus a moving one, the two camera movers with the scroll camera's speed slider, the
// character with its animation viewer, and the frame-time text.

#include <array>
#include <string>
#include <string_view>

#include "engine/scene.hpp"

namespace scenes {

// Registers the scene's builder, its templates and its animator controllers.
void register_demo_scene();

// Names the scene gives its objects.
inline constexpr std::string_view kDemoMenuObject = "ParticleMenu";
inline constexpr std::string_view kDemoGunObject = "Gun";
inline constexpr std::string_view kDemoSpawnPoint = "SpawnPoint";
inline constexpr std::string_view kDemoCharacter = "Character";
inline constexpr std::string_view kDemoFollowCamera = "Character Camera";
inline constexpr std::string_view kDemoScrollCamera = "Scroll Camera";
inline constexpr std::string_view kDemoPreviousButton = "PreviousButton";
inline constexpr std::string_view kDemoNextButton = "NextButton";
inline constexpr std::string_view kDemoSpeedSlider = "SpeedSlider";
inline constexpr std::string_view kDemoFpsText = "FPSText";
inline constexpr std::string_view kDemoMovingTarget = "MovingTarget";
inline constexpr std::string_view kDemoPlainTarget = "PlainTarget";

// The targets' physic materials, each on one target of the row.
inline constexpr std::array<std::string_view, 7> kDemoTargetMaterials = {
    "Sand", "Stone", "Metal", "Wood", "WaterFilled", "Meat", "Character"};
// The target of the row with that material ("MetalTarget", ...).
std::string demo_target_name(std::string_view material);

// Hit-effect templates.
inline constexpr std::string_view kDemoSandHit = "FX_SandHit";
inline constexpr std::string_view kDemoStoneHit = "FX_StoneHit";
inline constexpr std::string_view kDemoMetalHit = "FX_MetalHit";
inline constexpr std::string_view kDemoWoodHit = "FX_WoodHit";
inline constexpr std::string_view kDemoWaterLeak = "FX_WaterLeak";
inline constexpr std::array<std::string_view, 3> kDemoFleshHits = {
    "FX_FleshHit_01", "FX_FleshHit_02", "FX_FleshHit_03"};

// The browser's effects in order: template name, title, description, whether the gun shows.
struct DemoEffect {
    std::string_view template_name;
    std::string_view title;
    std::string_view description;
    bool weapon;
};
inline constexpr std::size_t kDemoEffectCount = 12;
const std::array<DemoEffect, kDemoEffectCount>& demo_effects();

}  // namespace scenes
