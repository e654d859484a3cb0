/*
 * Passes the battle session's calls on to callables held in one shared SessionHooks, so that the
 * session needs no direct link to chat, ranking, minimap or equipment code. Each function looks
 * its hook up at the moment of the call, so a hook that is set or replaced later takes effect from
 * the next call. An empty hook is allowed: actions then do nothing, and questions get a fixed
 * answer.
 */
#include "session/battle_session_hooks.hpp"

namespace battle {

// The static local is built on the first call, so hooks can be filled in even while other files'
// globals are still being initialised.
SessionHooks& session_hooks() {
    static SessionHooks hooks;
    return hooks;
}

namespace {

template <class Fn, class... Args>
void call(const Fn& fn, Args&&... args) {
    if (fn)
        fn(std::forward<Args>(args)...);
}

// R is deduced from `absent`, which is not passed on: ask(has_chat, false, unit) calls
// has_chat(unit), or gives false when that hook is empty.
template <class R, class Fn, class... Args>
R ask(const Fn& fn, R absent, Args&&... args) {
    return fn ? fn(std::forward<Args>(args)...) : absent;
}

}  // namespace

bool hook_has_chat(world::NetworkObj& unit) {
    return ask(session_hooks().has_chat, false, unit);
}
void hook_chat_line(world::NetworkObj& unit, const std::string& text) {
    call(session_hooks().chat_line, unit, text);
}
void hook_chat_name(world::NetworkObj& unit, const std::string& name, std::int32_t team) {
    call(session_hooks().chat_name, unit, name, team);
}
void hook_set_game_time(float seconds) {
    call(session_hooks().set_game_time, seconds);
}
bool hook_rank_panel_exists() {
    return ask(session_hooks().rank_panel_exists, false);
}
void hook_rank_clear() {
    call(session_hooks().rank_clear);
}
void hook_rank_add(std::int32_t rank, const std::string& name, std::int32_t points) {
    call(session_hooks().rank_add, rank, name, points);
}
void hook_rank_me(std::int32_t rank, std::int32_t total, std::int32_t points) {
    call(session_hooks().rank_me, rank, total, points);
}
void hook_rank_add_kill() {
    call(session_hooks().rank_add_kill);
}
// Zero can mean no points or no hook; the caller cannot tell which.
std::int32_t hook_rank_point() {
    return ask(session_hooks().rank_point, std::int32_t{0});
}
bool hook_minimap_exists() {
    return ask(session_hooks().minimap_exists, false);
}
void hook_minimap_clear() {
    call(session_hooks().minimap_clear);
}
void hook_minimap_set(std::int32_t index, engine::Vector2 position) {
    call(session_hooks().minimap_set, index, position);
}
void hook_countdown_start(std::int32_t seconds) {
    call(session_hooks().countdown_start, seconds);
}
void hook_countdown_shorten(std::int32_t seconds) {
    call(session_hooks().countdown_shorten, seconds);
}
void hook_starting_items() {
    call(session_hooks().starting_items);
}
void hook_award_trophy(std::int32_t index) {
    call(session_hooks().award_trophy, index);
}
bool hook_has_equipment(world::NetworkObj& unit) {
    return ask(session_hooks().has_equipment, false, unit);
}
void hook_equip(world::NetworkObj& unit, std::int32_t slot, std::int32_t item) {
    call(session_hooks().equip, unit, slot, item);
}
void hook_add_exp(world::MyPlayer& player, std::int32_t exp) {
    call(session_hooks().add_exp, player, exp);
}

}  // namespace battle
