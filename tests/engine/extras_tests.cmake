# Tests of the engine layer built on the core.
ironmere_test(engine_extras_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/extras_math_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extras_input_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extras_geometry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extras_state_machine_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extras_physics_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extras_navigation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extras_animator_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extras_ui_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extras_render_audio_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extras_video_ad_test.cpp
  DEPS ironmere_engine)
