# Units, their registry, hit points and the effect pool, on the battle scenes' own data, with
# a loopback listener reading what the world sends.
if(TARGET ironmere_world AND TARGET ironmere_scenes AND TARGET ironmere_battle_server_lib)
  ironmere_test(world_units_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/units_registry_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/units_network_obj_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/units_health_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/units_pool_test.cpp
    DEPS ironmere_scenes ironmere_world ironmere_engine ironmere_battle_server_lib
    LABELS threads)
endif()
