# Requests per second that the stand-in rank server answers over loopback from 50 clients,
# against the same requests answered straight on the database.
if(TARGET ironmere_rank_server_lib)
  ironmere_bench(rank_server SOURCES ${CMAKE_CURRENT_LIST_DIR}/rank_server.cpp
    DEPS ironmere_rank_server_lib)
  target_include_directories(bench_rank_server PRIVATE ${IRONMERE_SOURCE_DIR}/tests)
endif()
