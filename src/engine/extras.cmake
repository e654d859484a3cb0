# Sources of the engine layer built on the core: maths, physics, navigation, animation, UI,
# render state, audio, input, the rewarded video service and the immediate-mode GUI.
set(IRONMERE_ENGINE_EXTRAS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/math.cpp
  ${CMAKE_CURRENT_LIST_DIR}/math_transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imgui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/physics_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/physics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animator_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_ad.cpp
)
