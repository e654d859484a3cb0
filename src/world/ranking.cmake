# The in-battle ranking panel and the local player's standing in the match.
list(APPEND IRONMERE_WORLD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ranking.cpp
)
