/*
 * Carries a purchase from its stored values to the redrawn screen. A caller hands all its values
 * to one write_progress call, then calls finish_purchase on true or after_refusal on false; the
 * two differ only in the save. The drawing helpers skip whatever the scene lacks, so callers need
 * no null checks of their own.
 */
#include "lobby/shop_purchase.hpp"

#include <limits>

#include "engine/log.hpp"
#include "lobby/lobby_frame.hpp"
#include "record/language_mgr.hpp"
#include "record/save_data_mgr.hpp"
#include "record/save_data_sc.hpp"
#include "record/security_player_prefs.hpp"

namespace lobby {

namespace {

constexpr int kFirstStatNameMsg = 47;
constexpr int kUpgradeStats = 4;

void reload_sheet() {
    if (record::SaveDataMgr* sheet = record::SaveDataMgr::current.get()) {
        sheet->TrophyState();
        sheet->RefreshDataLoad();
        sheet->TotalStateUpdate();
    }
}

}  // namespace

bool write_progress(std::initializer_list<ProgressWrite> writes) {
    // The order of the list counts: when the second of three writes is refused, the first has been
    // made and the third is never tried. Callers put the costs before the goods.
    for (const ProgressWrite& w : writes) {
        if (!record::SaveDataSc::SetInt(w.key, w.value)) {
            engine::log_info("shop: a progress write was refused; the purchase stops there");
            return false;
        }
    }
    return true;
}

void finish_purchase() {
    record::SecurityPlayerPrefs::Save();
    reload_sheet();
    refresh_counters();
}

void after_refusal() {
    reload_sheet();
    refresh_counters();
}

void show_text(std::string_view text) {
    if (LobbyMsg* popup = LobbyMsg::current.get())
        popup->OnTextMsg(text);
}

void draw_text(const engine::Ref<engine::Text>& text, std::string_view value) {
    if (engine::Text* t = text.get())
        t->set_text(value);
}

void show_object(const engine::Ref<engine::Object>& object, bool on) {
    if (engine::Object* o = object.get())
        o->set_active(on);
}

std::optional<std::int32_t> add_currency(std::int32_t have, std::int64_t delta) {
    // Summed in 64 bits, so 2147483647 + 1 becomes 2147483648 and is turned down by the range test
    // instead of overflowing.
    const std::int64_t sum = std::int64_t{have} + delta;
    if (sum < std::numeric_limits<std::int32_t>::min() ||
        sum > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(sum);
}

engine::Signal<const std::string&>& shop_actions() {
    static engine::Signal<const std::string&> signal;
    return signal;
}

void report_shop_action(std::string text) {
    shop_actions().invoke(text);
}

std::string upgrade_stat_name(int index) {
    if (index < 0 || index >= kUpgradeStats)
        return {};
    return record::LanguageMgr::GetMsg(kFirstStatNameMsg + index);
}

}  // namespace lobby
