# The local player on the game's battle scene, with a loopback listener reading what it
# sends.
if(TARGET ironmere_world AND TARGET ironmere_scenes AND TARGET ironmere_player
   AND TARGET ironmere_battle_server_lib)
  ironmere_test(player_my_player_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/my_player_survival_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/my_player_movement_test.cpp
    DEPS ironmere_scenes ironmere_player ironmere_world ironmere_battle_server_lib
    LABELS threads)
endif()
