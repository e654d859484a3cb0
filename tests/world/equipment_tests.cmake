# What the characters wear: the equipment's pieces, materials and the backpack marks of the
# local player, on the player characters' own template data.
if(TARGET ironmere_world AND TARGET ironmere_scenes)
  ironmere_test(world_equipment_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/equipment_test.cpp
    DEPS ironmere_scenes ironmere_world ironmere_engine)
endif()
