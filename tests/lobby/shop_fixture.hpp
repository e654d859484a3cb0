#pragma once
// The lobby with its shop, and what the shop's tests share: the components as the scene
// builds them, the tabs, the shop's console lines and a refused guarded write.

#include <string>
#include <vector>

#include "engine/connection.hpp"
#include "lobby/exchange_shop.hpp"
#include "lobby/shop_purchase.hpp"
#include "lobby/shop_upgrades.hpp"
#include "lobby/skin_shop.hpp"
#include "lobby_fixture.hpp"
#include "record/save_data_mgr.hpp"
#include "scenes/lobby_shop.hpp"

namespace lobby_test {

class ShopTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        listening_ = lobby::shop_actions().connect(
            [this](const std::string& line) { actions.push_back(line); });
    }

    template <class T>
    static T& component() {
        T* c = engine::find_object_of_type<T>(true);
        EXPECT_NE(c, nullptr);
        if (c == nullptr)
            throw std::runtime_error("no such component");
        return *c;
    }
    // Opens lobby tab `index` as its tab button would.
    static void open_tab(int index) {
        if (frame().selectIndex != index)
            press(scenes::tab_button_object(index));
    }
    static bool shown(std::string_view name) { return object_named(name).active_in_hierarchy(); }
    static std::int32_t silver() { return stored(key::Iron, 0); }
    static std::int32_t gold() { return stored(key::Gold, 0); }
    static record::SaveDataMgr& sheet() { return *record::SaveDataMgr::current; }

    std::vector<std::string> actions;

  private:
    engine::Connection listening_;
};

}  // namespace lobby_test
