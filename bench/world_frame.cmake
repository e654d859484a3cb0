# One frame of a battle scene with 1,000 units, and the registry's SN lookup.
if(TARGET ironmere_scenes)
  ironmere_bench(world_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/world_frame.cpp
    DEPS ironmere_scenes ironmere_world ironmere_engine)
  ironmere_bench(world_find SOURCES ${CMAKE_CURRENT_LIST_DIR}/world_frame_find.cpp
    DEPS ironmere_scenes ironmere_world ironmere_engine)
endif()
