# The local player's controls: the on-screen joystick, the press relay of held controls,
# campfires and the older character controller.
list(APPEND IRONMERE_PLAYER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/campfire.cpp
  ${CMAKE_CURRENT_LIST_DIR}/joystick.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playermovement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/press_relay.cpp
)
