# The effect demonstration scene: its components on the engine alone; the scene as the game
# builds it, and what the headless client shows of it.
if(TARGET ironmere_demo)
  ironmere_test(demo_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/demo_browser_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/demo_gun_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/demo_cameras_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/demo_viewer_fps_test.cpp
    DEPS ironmere_demo ironmere_engine)
endif()
if(TARGET ironmere_demo AND TARGET ironmere_scenes AND TARGET ironmere_app
   AND TARGET ironmere_test_support)
  ironmere_test(demo_scene_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/demo_scene_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/demo_console_test.cpp
    DEPS ironmere_app ironmere_scenes ironmere_demo ironmere_test_support)
  add_dependencies(demo_scene_tests ironmere)
endif()
