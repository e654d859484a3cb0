#pragma once
// Pieces of the battle scenes, built by battle_scene.cpp.

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace scenes {

// The battle session with its three screens, the character sheet, the message tables and
// the HUD (message lines, own panel, target panel and marker, tip panel, key hint).
// `screens` is the canvas holding "DieImage", "LoadingImage" and "FullImage"; `hud` the
// HUD's canvas.
void build_battle_session_and_hud(engine::Scene& scene, engine::Object& hud,
                                  engine::Object& screens);

// The chat (input, bubbles, name labels) and the in-battle ranking panel.
void build_battle_chat_and_ranking(engine::Scene& scene, engine::Object& hud);
// The day and night cycle, the play zone, the follow camera and the minimap.
void build_battle_weather_and_camera(engine::Scene& scene, engine::Object& hud,
                                     engine::Object& camera);
// The local player's controls: joystick, run button, and what the local player needs.
void build_battle_player_controls(engine::Scene& scene, engine::Object& controls);
// The backpack panel with its 16 slot widgets, bound to the pointer.
void build_battle_backpack(engine::Scene& scene, engine::Object& hud);
// The craft panel with its countdown, and the recipe guide window; after the backpack.
void build_battle_craft(engine::Scene& scene, engine::Object& hud);

// A rectangle of `size` whose pivot stands at `position` from the point `anchor` of its
// parent's rectangle.
engine::RectTransform* add_rect(engine::Object& o, engine::Vector2 anchor, engine::Vector2 position,
                                engine::Vector2 size);
// The match end on the screens' canvas: quit window, result window, the die screen's result,
// and the link of the battle's returns to the start routing.
void build_battle_match_end(engine::Scene& scene, engine::Object& screens);

}  // namespace scenes
