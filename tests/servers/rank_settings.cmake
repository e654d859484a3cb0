# The rank server program on the settings table: rank.port, the environment and --set.
if(TARGET ironmere-rank-server AND TARGET ironmere_test_support)
  ironmere_test(rank_server_settings_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rank_settings_test.cpp
    DEPS ironmere_rank_server_lib ironmere_test_support
    TIMEOUT 120)
  add_dependencies(rank_server_settings_tests ironmere-rank-server)
  target_compile_definitions(rank_server_settings_tests PRIVATE
    RANK_SERVER_PROGRAM="$<TARGET_FILE:ironmere-rank-server>")
endif()
