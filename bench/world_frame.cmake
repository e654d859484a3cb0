# One frame of a battle scene with 1,000 and with 10,000 units, its session kept in the battle
# by a loopback server on the servers' shared transport; and the registry's SN lookup.
if(TARGET ironmere_scenes)
  ironmere_bench(world_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/world_frame.cpp
    DEPS ironmere_scenes ironmere_world ironmere_engine ironmere_server_wire)
  ironmere_bench(world_find SOURCES ${CMAKE_CURRENT_LIST_DIR}/world_frame_find.cpp
    DEPS ironmere_scenes ironmere_world ironmere_engine)
endif()
