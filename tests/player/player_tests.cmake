# The on-screen joystick, and the battle scene's controls bound to the local player.
if(TARGET ironmere_player)
  ironmere_test(player_joystick_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/joystick_test.cpp
    DEPS ironmere_player ironmere_engine)
endif()
if(TARGET ironmere_player AND TARGET ironmere_scenes)
  ironmere_test(player_controls_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/controls_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/playermovement_test.cpp
    DEPS ironmere_scenes ironmere_player ironmere_world)
endif()
