# The lobby's shop: stat points and strengthening, skins, the gold exchange, the one-game
# boosts and the rewarded video, and a purchase cut short by SIGKILL.
if(TARGET ironmere_lobby AND TARGET ironmere_scenes)
  ironmere_test(lobby_shop_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/shop_upgrades_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/shop_skins_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/shop_exchange_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/shop_killed_test.cpp
    DEPS ironmere_scenes ironmere_lobby ironmere_battle ironmere_record ironmere_engine
      ironmere_test_support)
endif()
