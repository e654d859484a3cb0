/*
 * Keeps one index, Tipcount, into spriteArray and redraws the panel through show_tip when a caller
 * moves it. Calls come in through set_index or the paging methods, which limit the index to the
 * pictures present before showing it. Reaching tip 5 schedules DisableThis, which destroys the
 * object.
 */
#include "world/tip_list_manager.hpp"

#include <algorithm>

#include "engine/current.hpp"
#include "engine/runtime.hpp"
#include "record/language_mgr.hpp"

namespace world {

engine::Ref<TipListManager> TipListManager::current;

void TipListManager::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "Not Single TipListManager");
    show_tip(Tipcount);
}

void TipListManager::show_tip(int i) {
    // A panel without pictures has no tip to show.
    if (i < 0 || i > last_tip())
        return;
    if (engine::Image* image = TipImage.get())
        image->set_sprite(spriteArray[static_cast<std::size_t>(i)]);
    if (i <= kLastTextTip) {
        if (engine::Text* text = TipText.get())
            text->set_text(record::LanguageMgr::GetMsg(kFirstTipMessage + i));
    }
    // Tied to tip 5, not to the last picture, so a longer array starts the countdown here too.
    if (i == kLastTextTip)
        invoke("DisableThis", kRemoveSeconds, [this] { DisableThis(); });
}

void TipListManager::SetTipIndex(int index) {
    // With no pictures last_tip() is -1, which std::min would store in Tipcount; the empty test
    // prevents that. With 8 pictures, index 10 ends at tip 7.
    if (!alive() || Tipcount >= index || spriteArray.empty())
        return;
    Tipcount = std::min(index, last_tip());
    show_tip(Tipcount);
}

void TipListManager::Next() {
    if (!alive() || spriteArray.empty())
        return;
    Tipcount = std::min(Tipcount + 1, last_tip());
    show_tip(Tipcount);
}

void TipListManager::Pre() {
    if (!alive() || spriteArray.empty())
        return;
    Tipcount = std::max(Tipcount - 1, 0);
    show_tip(Tipcount);
}

void TipListManager::DisableThis() {
    for (auto& sprite : spriteArray)
        sprite.clear();
    engine::destroy(object());
}

void TipListManager::set_index(int index) {
    if (TipListManager* t = current.get())
        t->SetTipIndex(index);
}

}  // namespace world
