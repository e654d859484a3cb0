# 200 headless clients playing by themselves against the stand-in battle server in one room:
# the share that saw their own unit in time, and the server's resident memory per client.
if(TARGET ironmere-battle-server AND TARGET ironmere AND TARGET ironmere_test_support)
  ironmere_bench(battle_server_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_server_load.cpp
    DEPS ironmere_test_support)
  target_include_directories(bench_battle_server_load PRIVATE ${IRONMERE_SOURCE_DIR}/tests)
  add_dependencies(bench_battle_server_load ironmere-battle-server ironmere)
  target_compile_definitions(bench_battle_server_load PRIVATE
    BATTLE_SERVER_PROGRAM="$<TARGET_FILE:ironmere-battle-server>"
    IRONMERE_CLIENT_PROGRAM="$<TARGET_FILE:ironmere>")
endif()
