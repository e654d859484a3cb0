# The stand-in rank server: its message forms, database and behaviour in-process; its
# transport over loopback (a server thread, hence the threads label); the program itself.
if(TARGET ironmere_rank_server_lib)
  ironmere_test(rank_server_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/rank_protocol_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/rank_store_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/rank_service_test.cpp
    DEPS ironmere_rank_server_lib)
  ironmere_test(rank_server_socket_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rank_socket_test.cpp
    DEPS ironmere_rank_server_lib ironmere_server_test_client
    LABELS threads
    TIMEOUT 120)
  ironmere_test(rank_server_program_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rank_program_test.cpp
    DEPS ironmere_rank_server_lib ironmere_server_test_client ironmere_test_support
    TIMEOUT 180)
  add_dependencies(rank_server_program_tests ironmere-rank-server)
  target_compile_definitions(rank_server_program_tests PRIVATE
    RANK_SERVER_PROGRAM="$<TARGET_FILE:ironmere-rank-server>")
endif()
