# The in-battle ranking panel, alone and fed by the battle dispatcher.
if(TARGET ironmere_world)
  ironmere_test(ranking_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ranking_panel_test.cpp
    DEPS ironmere_world ironmere_player)
endif()
if(TARGET ironmere_world AND TARGET ironmere_battle AND TARGET ironmere_battle_server_lib)
  ironmere_test(ranking_dispatch_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ranking_dispatch_test.cpp
    DEPS ironmere_battle ironmere_world ironmere_battle_server_lib
    LABELS threads)
endif()
