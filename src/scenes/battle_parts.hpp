#pragma once
// Pieces of the battle scenes, built by battle_scene.cpp.

#include "engine/scene.hpp"

namespace scenes {

// The battle session with its three screens, the character sheet, the message tables and
// the HUD (message lines, own panel, target panel and marker, tip panel, key hint).
// `screens` is the canvas holding "DieImage", "LoadingImage" and "FullImage"; `hud` the
// HUD's canvas.
void build_battle_session_and_hud(engine::Scene& scene, engine::Object& hud,
                                  engine::Object& screens);

}  // namespace scenes
