# The day and night cycle, the play zone and the scenery; the follow camera, its drag area,
# the billboards and the minimap.
ironmere_test(weather_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/weather_cycle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/weather_zone_test.cpp
  DEPS ironmere_world ironmere_player)
ironmere_test(camera_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/camera_follow_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/camera_minimap_test.cpp
  DEPS ironmere_world ironmere_player)
# The pieces in the game's own battle scene, and the game time over a loopback connection.
if(TARGET ironmere_scenes AND TARGET ironmere_battle_server_lib)
  ironmere_test(weather_camera_scene_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/weather_camera_scene_test.cpp
    DEPS ironmere_scenes ironmere_battle ironmere_world ironmere_battle_server_lib
    LABELS threads)
endif()
