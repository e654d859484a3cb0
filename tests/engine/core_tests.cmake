# Tests of the engine core: objects, components, handles, the frame, scheduling, routines,
# scenes, services, settings, the preference store and connection points.
ironmere_test(engine_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core_lifecycle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_connection_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_handles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_schedule_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_scene_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_services_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_store_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_store_checks_test.cpp
  DEPS ironmere_engine_core SQLite::SQLite3)

# The log and journal, written from several threads.
ironmere_test(engine_core_log_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_log_test.cpp
  DEPS ironmere_engine_core
  LABELS threads)

# The arena the engine's targets come from, taken from and given back to on several threads.
ironmere_test(engine_core_arena_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_block_arena_test.cpp
  DEPS ironmere_engine_core
  LABELS threads)
