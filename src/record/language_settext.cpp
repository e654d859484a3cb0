#include "record/language_settext.hpp"

#include <fmt/format.h>

#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "record/language_mgr.hpp"

namespace record {

void LanguaageSettext::start() {
    auto* label = get_component<engine::Text>();
    if (label == nullptr) {
        engine::log_warning(fmt::format("LanguaageSettext: no text on {0}", object().name()));
        return;
    }
    // The lookup needs no live LanguageMgr, so a label in a scene without one (or one that
    // starts before the manager woke) still shows its text.
    label->set_text(LanguageMgr::GetMsg(index));
}

}  // namespace record
