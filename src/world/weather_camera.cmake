# The day and night cycle, the play zone and the map's scenery; the follow camera, its drag
# area, the billboards and the minimap.
list(APPEND IRONMERE_WORLD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cam_follow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cam_rot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/minimap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_zone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weather.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weather_scenery.cpp
)
