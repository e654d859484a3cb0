# The client's frame with 500 units in the battle while every frame dispatches a movement
# message, against the 60 Hz frame budget. Needs the stand-in battle server and the test
# fixture that starts it.
if(TARGET ironmere_app AND TARGET ironmere-battle-server AND TARGET ironmere_test_support)
  ironmere_bench(battle_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_frames.cpp
    DEPS ironmere_app ironmere_test_support)
  target_include_directories(bench_battle_frames PRIVATE ${IRONMERE_SOURCE_DIR}/tests)
  target_compile_definitions(bench_battle_frames PRIVATE
    IRONMERE_BATTLE_SERVER_PATH="$<TARGET_FILE:ironmere-battle-server>")
  add_dependencies(bench_battle_frames ironmere-battle-server)
endif()
