# The match end (quit window, result screen, pay-out, return to the lobby) in the battle
# scene as the game builds it.
if(TARGET ironmere_scenes)
  ironmere_test(battle_match_end_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/match_end_test.cpp
    DEPS ironmere_scenes ironmere_battle ironmere_world ironmere_battle_server_lib
    LABELS threads)
endif()
