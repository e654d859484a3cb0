# Units, their registry, hit points and the effect pool, on the battle scenes' own data.
if(TARGET ironmere_world AND TARGET ironmere_scenes)
  ironmere_test(world_units_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/units_registry_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/units_network_obj_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/units_health_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/units_pool_test.cpp
    DEPS ironmere_scenes ironmere_world ironmere_engine)
endif()
