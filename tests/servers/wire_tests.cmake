# The servers' shared loopback transport, with a handler of the test's own.
if(TARGET ironmere_server_wire)
  ironmere_test(server_wire_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wire_listener_test.cpp
    DEPS ironmere_server_wire ironmere_server_test_client
    LABELS threads
    TIMEOUT 60)
endif()
