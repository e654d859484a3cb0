# Tests of the message package.
ironmere_test(net_packet_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/packet_test.cpp
  DEPS ironmere_net)
ironmere_test(net_stream_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_test.cpp
  DEPS ironmere_net)
ironmere_test(net_loopback_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/loopback_test.cpp ${CMAKE_CURRENT_LIST_DIR}/loopback_server.cpp
  DEPS ironmere_net
  LABELS threads)
ironmere_test(net_client_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/client_test.cpp
  DEPS ironmere_net)
ironmere_test(net_session_loopback_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/session_loopback_test.cpp ${CMAKE_CURRENT_LIST_DIR}/loopback_server.cpp
  DEPS ironmere_net
  LABELS threads
  TIMEOUT 120)
