# The scene builders and the battle scenes' data.
if(TARGET ironmere_scenes)
  ironmere_test(scenes_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenes_battle_test.cpp
    DEPS ironmere_scenes ironmere_world ironmere_engine)
endif()
