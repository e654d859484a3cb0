#pragma once
// What every purchase of the lobby's shop shares. A purchase moves currency the player paid
// for, so it is all or nothing: its progress values go through the guarded write one by one
// and the first refused write (the checksum reset) ends it, with nothing written after it,
// nothing granted and no success shown; once every value is written the store is saved once,
// the character sheet takes the stored upgrades and the counters are redrawn. Main thread.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace lobby {

// One progress value a purchase stores.
struct ProgressWrite {
    std::string_view key;
    std::int32_t value;
};

// Writes `writes` through the guarded write in order, stopping at the first refused one;
// true when every value was stored.
bool write_progress(std::initializer_list<ProgressWrite> writes);

// After a purchase's last write: one save, the scene's character sheet reloaded from the
// store (so the bought bonuses count at once) and the currency counters redrawn.
void finish_purchase();

// After a refused write: the reset has saved the store already; the sheet and the counters
// show what is left.
void after_refusal();

// `text` as it stands in the lobby's popup (nothing while the lobby has none).
void show_text(std::string_view text);

// A window's text and a scene object shown or hidden, when the scene has them.
void draw_text(const engine::Ref<engine::Text>& text, std::string_view value);
void show_object(const engine::Ref<engine::Object>& object, bool on);

// `have` + `delta` when it stays inside the int32 range; nullopt otherwise.
std::optional<std::int32_t> add_currency(std::int32_t have, std::int64_t delta);

// One line per shop action (what was bought, tried, worn or refused), for a front end.
engine::Signal<const std::string&>& shop_actions();
void report_shop_action(std::string text);

// The name of upgradable stat `index` (0 to 3): messages 47 to 50; empty for others.
std::string upgrade_stat_name(int index);

}  // namespace lobby
