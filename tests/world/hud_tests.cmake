# The battle HUD.
ironmere_test(hud_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/hud_format_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hud_components_test.cpp
  DEPS ironmere_world ironmere_player)
