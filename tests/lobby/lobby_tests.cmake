# The start routing, the lobby's frame and windows, options, server choice, game start,
# starting sets and the scene loader, on the lobby scene as the game builds it.
if(TARGET ironmere_lobby AND TARGET ironmere_scenes)
  ironmere_test(lobby_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/lobby_routing_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/lobby_game_start_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/lobby_frame_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/lobby_options_test.cpp
    DEPS ironmere_scenes ironmere_lobby ironmere_battle ironmere_record ironmere_engine)
endif()
