# The item catalogue and the backpack: the catalogue's numbering and names on their own, and
# the backpack on the game's battle scene with the local player (stacking, taps, swaps by
# the pointer, the starting sets, the bags), with a loopback listener reading what it sends;
# the trophies, the loot book and the reward popup; the NPCs and the delivery quests;
# crafting, the recipe guide and the end-of-the-world countdown on the same scene.
if(TARGET ironmere_items AND TARGET ironmere_scenes AND TARGET ironmere_battle_server_lib)
  ironmere_test(items_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/backpack_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/backpack_taps_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/trophies_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/quests_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/craft_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/countdown_test.cpp
    DEPS ironmere_scenes ironmere_items ironmere_battle_server_lib
    LABELS threads)
endif()
