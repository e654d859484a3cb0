/*
 * Prints a console line for each event of the current battle's backpack. After every frame the bag
 * now in play is compared with the one listened to; a different one replaces the old connections,
 * and no bag drops them. The handlers turn an event's arguments straight into text and keep
 * nothing, so the connections and the reference to the bag are the only state.
 */
#include "app/bag_watch.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/connection.hpp"
#include "engine/log.hpp"
#include "engine/ref.hpp"
#include "items/inven_manager.hpp"

namespace app {

namespace {

using items::BagUse;
using items::InvenManager;
using world::ItemType;

std::string name_of(ItemType type) {
    return InvenManager::GetName(type);
}

const char* verb(BagUse use) {
    switch (use) {
        case BagUse::eaten:
            return "ate";
        case BagUse::thrown_away:
            return "threw away";
        case BagUse::placed:
            return "placed";
    }
    // Reached only by a value outside the cases above; without a default case a compiler can point
    // out an enumerator that was forgotten.
    return "used";
}

}  // namespace

struct BagWatch::State {
    engine::Ref<InvenManager> bag;
    std::vector<engine::Connection> listening;

    void listen(InvenManager& b) {
        bag = engine::Ref<InvenManager>(&b);
        // Dropped before the new ones are added, so the list holds connections to one bag only.
        listening.clear();
        items::BagEvents& events = b.events;
        listening.push_back(
            events.arrived.connect([](ItemType type, std::int64_t added, std::int64_t held) {
                engine::console_line(
                    fmt::format("[bag] got {} {}, {} held", added, name_of(type), held));
            }));
        listening.push_back(events.used.connect([](ItemType type, BagUse use, std::int64_t left) {
            engine::console_line(
                fmt::format("[bag] {} {}, {} left", verb(use), name_of(type), left));
        }));
        listening.push_back(events.worn.connect([](ItemType type, bool worn) {
            engine::console_line(
                fmt::format("[bag] {} {}", worn ? "equipped" : "took off", name_of(type)));
        }));
        listening.push_back(events.refused.connect([](ItemType type, std::int64_t count) {
            engine::console_line(
                fmt::format("[bag] full: no room for {} {}", count, name_of(type)));
        }));
        listening.push_back(events.stack_full.connect([](ItemType type, std::int64_t left_over) {
            engine::console_line(
                fmt::format("[bag] stack full: {} {} did not fit", left_over, name_of(type)));
        }));
    }
};

BagWatch::BagWatch() : state_(std::make_unique<State>()) {}

BagWatch::~BagWatch() = default;

void BagWatch::after_frame() {
    State& s = *state_;
    InvenManager* bag = InvenManager::current.get();
    if (bag == nullptr) {
        // Forgetting the bag as well makes the next one count as new.
        s.bag.reset();
        s.listening.clear();
        return;
    }
    if (s.bag.get() != bag)
        s.listen(*bag);
}

}  // namespace app
