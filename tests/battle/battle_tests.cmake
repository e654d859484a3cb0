# The battle session, its dispatcher and the kill rewards.
ironmere_test(battle_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/battle_rules_test.cpp
  DEPS ironmere_battle ironmere_world)
ironmere_test(battle_session_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/battle_session_test.cpp
  DEPS ironmere_scenes ironmere_battle ironmere_world ironmere_battle_server_lib
  LABELS threads)
ironmere_test(battle_dispatch_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/battle_dispatch_test.cpp
  DEPS ironmere_scenes ironmere_battle ironmere_world ironmere_battle_server_lib
  LABELS threads)
