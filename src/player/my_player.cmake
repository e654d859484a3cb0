# The local player: survival, experience and the dead flag, movement, targeting and attacks.
list(APPEND IRONMERE_PLAYER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/my_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/my_player_moves.cpp
)
