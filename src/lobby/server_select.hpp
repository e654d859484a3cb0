#pragma once
// The server chooser: the list of battle servers, whose entries open by the player's level
// and bought stats, and the choice stored as "svid". Main thread only.

#include <cstdint>
#include <vector>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace lobby {

// What an entry's rule reads: the level and the four bought stat points.
struct ServerGateInput {
    std::int32_t level = 1;
    std::int32_t bought_str = 0;
    std::int32_t bought_hea = 0;
    std::int32_t bought_man = 0;
    std::int32_t bought_luk = 0;
};

// Whether list entry `entry` is open: 0 up to level 10 with at most 16 of each bought stat,
// 1 always, 2 from level 6, 3 up to level 35, 4 from level 15; 5 and later never.
bool server_open(int entry, const ServerGateInput& in);

// The stored level and bought stats (defaults 1 and 0).
ServerGateInput stored_gate_input();

class Selectserver : public engine::Component {
  public:
    // Scene data.
    engine::Ref<engine::Object> ServerList;
    std::vector<engine::Ref<engine::Button>> btnarray;

    // Shows the list and opens the entries whose rule holds.
    void on_enable() override;
    // Stores "svid" = index, saves, hides the list; a closed entry is not chosen.
    void OnchangeVal(int index);

    // The stored choice (default 0).
    static std::int32_t Chosen();
    // Each choice, for a front end.
    static engine::Signal<int>& chosen();
};

}  // namespace lobby
