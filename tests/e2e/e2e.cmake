# The headless client end to end against the stand-in battle server (a child process), over
# loopback: the battle session's flow, the battle world, the backpack, crafting and the
# countdown, the whole loop from the
# start scene back to the lobby, and a long run against a hostile server.
if(TARGET ironmere_app AND TARGET ironmere-battle-server AND TARGET ironmere_test_support)
  add_library(ironmere_e2e_support STATIC ${CMAKE_CURRENT_LIST_DIR}/relay.cpp)
  target_include_directories(ironmere_e2e_support PUBLIC ${IRONMERE_SOURCE_DIR}/tests ${IRONMERE_SOURCE_DIR}/src)
  target_link_libraries(ironmere_e2e_support PUBLIC ironmere_options ironmere_app ironmere_test_support)

  ironmere_test(e2e_battle_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/backpack_flow_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/battle_flow_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/battle_world_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/quest_flow_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/craft_flow_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/shop_flow_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/whole_loop_test.cpp
    DEPS ironmere_e2e_support ironmere_battle_server_lib
    LABELS threads
    TIMEOUT 120)
  add_dependencies(e2e_battle_tests ironmere-battle-server)

  # The long run: a minute against a hostile server.
  ironmere_test(e2e_hostile_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostile_test.cpp
    DEPS ironmere_e2e_support
    LABELS threads
    TIMEOUT 300)
  add_dependencies(e2e_hostile_tests ironmere-battle-server)

  ironmere_test(e2e_client_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/client_app_test.cpp
    DEPS ironmere_app ironmere_test_support)
  add_dependencies(e2e_client_tests ironmere)

  # The programs themselves against damaged profiles, broken settings and secrets, bad
  # numbers.
  # The client's stop signals are taken by a thread of its own: checked under TSan too.
  ironmere_test(e2e_bad_input_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bad_input_test.cpp
    DEPS ironmere_record ironmere_test_support SQLite::SQLite3
    LABELS threads)
  add_dependencies(e2e_bad_input_tests ironmere ironmere-battle-server)
endif()
