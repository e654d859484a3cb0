# The battle HUD: message lines, the own and target panels, the target marker, tips and the
# key hints.
list(APPEND IRONMERE_WORLD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/hud_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/info_msg_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/info_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_tuto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/target_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tip_list_manager.cpp
)
