if(TARGET ironmere_battle_server_lib)
  ironmere_test(battle_server_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/battle_frame_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/battle_world_test.cpp
    DEPS ironmere_battle_server_lib)
  ironmere_test(battle_server_socket_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_socket_test.cpp
    DEPS ironmere_battle_server_lib ironmere_test_support ironmere_server_test_client
    LABELS threads
    TIMEOUT 120)
  add_dependencies(battle_server_socket_tests ironmere-battle-server)
  target_compile_definitions(battle_server_socket_tests PRIVATE
    BATTLE_SERVER_PROGRAM="$<TARGET_FILE:ironmere-battle-server>")
endif()
