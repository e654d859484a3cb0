# Arbitrary frames from the battle server through the battle session's dispatcher.
if(TARGET ironmere_battle AND TARGET ironmere_scenes)
  ironmere_fuzz(battle_dispatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_dispatch.cpp DEPS ironmere_scenes ironmere_battle ironmere_player ironmere_world)
endif()
