#pragma once
// Calls from the battle session and its dispatcher into managers of the battle scene that
// are built later: chat bubbles and name labels, the day and night clock, the ranking panel,
// the minimap, the end-of-the-world countdown, the starting item set, trophies, equipment
// visuals and the local player's experience. Each hook is a replaceable function that does
// nothing (or answers "absent") until its manager connects it; tests set them to watch the
// calls.
//
// Item gifts go through the world's own hook (world::hook_give_item), the tips straight to
// the HUD's tip panel.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/types.hpp"

namespace world {
class NetworkObj;
class MyPlayer;
}  // namespace world

namespace battle {

struct SessionHooks {
    // Chatting on a unit: whether it has one, a line in its bubble, its name label.
    std::function<bool(world::NetworkObj& unit)> has_chat;
    std::function<void(world::NetworkObj& unit, const std::string& text)> chat_line;
    std::function<void(world::NetworkObj& unit, const std::string& name, std::int32_t team)>
        chat_name;

    // Weather: the game time in seconds.
    std::function<void(float seconds)> set_game_time;

    // The ranking panel: whether it exists, its rows, the own line, the kill counter and the
    // points of the last own-rank report.
    std::function<bool()> rank_panel_exists;
    std::function<void()> rank_clear;
    std::function<void(std::int32_t rank, const std::string& name, std::int32_t points)> rank_add;
    std::function<void(std::int32_t rank, std::int32_t total, std::int32_t points)> rank_me;
    std::function<void()> rank_add_kill;
    std::function<std::int32_t()> rank_point;

    // The minimap: whether it exists, hide every player marker, place and show one marker.
    std::function<bool()> minimap_exists;
    std::function<void()> minimap_clear;
    std::function<void(std::int32_t index, engine::Vector2 position)> minimap_set;

    // The end-of-the-world countdown: start it, shorten it by whole seconds.
    std::function<void(std::int32_t seconds)> countdown_start;
    std::function<void(std::int32_t seconds)> countdown_shorten;

    // The backpack's starting item set chosen in the lobby.
    std::function<void()> starting_items;
    // The trophy award (once per trophy).
    std::function<void(std::int32_t index)> award_trophy;

    // Equipment visuals of a unit: whether it has them, put an item number into a slot.
    std::function<bool(world::NetworkObj& unit)> has_equipment;
    std::function<void(world::NetworkObj& unit, std::int32_t slot, std::int32_t item)> equip;

    // The local player's experience (with boosts and level-ups).
    std::function<void(world::MyPlayer& player, std::int32_t exp)> add_exp;
};

SessionHooks& session_hooks();

// The calls the session makes; each does nothing (or answers false / 0) while unset.
bool hook_has_chat(world::NetworkObj& unit);
void hook_chat_line(world::NetworkObj& unit, const std::string& text);
void hook_chat_name(world::NetworkObj& unit, const std::string& name, std::int32_t team);
void hook_set_game_time(float seconds);
bool hook_rank_panel_exists();
void hook_rank_clear();
void hook_rank_add(std::int32_t rank, const std::string& name, std::int32_t points);
void hook_rank_me(std::int32_t rank, std::int32_t total, std::int32_t points);
void hook_rank_add_kill();
std::int32_t hook_rank_point();
bool hook_minimap_exists();
void hook_minimap_clear();
void hook_minimap_set(std::int32_t index, engine::Vector2 position);
void hook_countdown_start(std::int32_t seconds);
void hook_countdown_shorten(std::int32_t seconds);
void hook_starting_items();
void hook_award_trophy(std::int32_t index);
bool hook_has_equipment(world::NetworkObj& unit);
void hook_equip(world::NetworkObj& unit, std::int32_t slot, std::int32_t item);
void hook_add_exp(world::MyPlayer& player, std::int32_t exp);

}  // namespace battle
