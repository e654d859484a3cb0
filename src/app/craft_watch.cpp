/*
 * Turns the current craft manager's events into console lines. After each frame, after_frame
 * compares the manager now current with the one last bound and rebinds when they differ; the
 * printing happens in the event handlers, whenever the manager raises them. The handlers share the
 * last offered list and the countdown flag in State, and each rebinding resets both.
 */
#include "app/craft_watch.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/connection.hpp"
#include "engine/log.hpp"
#include "engine/ref.hpp"
#include "items/craft_manager.hpp"
#include "items/inven_manager.hpp"

namespace app {

namespace {

using items::CraftManager;
using world::ItemType;

std::string names(const std::vector<ItemType>& types) {
    std::string out;
    for (ItemType type : types) {
        if (!out.empty())
            out += ", ";
        out += items::InvenManager::GetName(type);
    }
    return out.empty() ? std::string("nothing") : out;
}

}  // namespace

struct CraftWatch::State {
    engine::Ref<CraftManager> crafts;
    std::vector<engine::Connection> listening;
    std::vector<ItemType> last_offered;
    bool counting = false;

    void listen(CraftManager& m) {
        crafts = engine::Ref<CraftManager>(&m);
        listening.clear();
        last_offered.clear();
        counting = false;
        listening.push_back(m.events.listed.connect([this](const std::vector<ItemType>& offered) {
            // The comparison is by order as well as content, so the same items in another order
            // print again.
            if (offered == last_offered)
                return;
            last_offered = offered;
            engine::console_line(fmt::format("[craft] can craft: {}", names(offered)));
        }));
        listening.push_back(m.events.crafted.connect([](ItemType type) {
            engine::console_line(
                fmt::format("[craft] crafted {}", items::InvenManager::GetName(type)));
        }));
        listening.push_back(
            m.events.countdown.connect([this](std::int32_t left, const std::string& text) {
                const bool first = !counting;
                counting = true;
                // The first text prints whatever its value, then only multiples of 60 do: of 150,
                // 149 and 120, the lines are for 150 and 120.
                if (first || left % 60 == 0)
                    engine::console_line("[countdown] " + text);
            }));
    }
};

CraftWatch::CraftWatch() : state_(std::make_unique<State>()) {}

CraftWatch::~CraftWatch() = default;

void CraftWatch::after_frame() {
    State& s = *state_;
    CraftManager* crafts = CraftManager::current.get();
    if (crafts == nullptr) {
        s.crafts.reset();
        s.listening.clear();
        return;
    }
    if (s.crafts.get() != crafts)
        s.listen(*crafts);
}

}  // namespace app
