# The whole loop with the stand-in rank server beside the battle server (two child processes).
if(TARGET ironmere_e2e_support AND TARGET ironmere-rank-server)
  ironmere_test(e2e_rank_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rank_loop_test.cpp
    DEPS ironmere_e2e_support
    LABELS threads
    TIMEOUT 180)
  add_dependencies(e2e_rank_tests ironmere-battle-server ironmere-rank-server)
endif()
