# Units, their registry, hit points and the effect pool, what the characters wear, and what
# the world asks of the player's items.
list(APPEND IRONMERE_WORLD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/battle_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/charactor_equip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_obj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/obj_sound_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sn_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spawn_ranges.cpp
)
