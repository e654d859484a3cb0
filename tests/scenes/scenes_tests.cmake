# The scene builders and the battle scenes' data; the start, lobby and tutorial scenes and
# the battle scenes' match end; the NPC spots, quest controls, tutorial dialogue and loot book.
if(TARGET ironmere_scenes)
  ironmere_test(scenes_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/scenes_battle_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/scenes_lobby_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/scenes_quests_test.cpp
    DEPS ironmere_scenes ironmere_lobby ironmere_battle ironmere_items ironmere_world
      ironmere_engine)
endif()
