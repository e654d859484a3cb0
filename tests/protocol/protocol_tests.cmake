# The battle protocol's ids, the word filter and the packet builders (over loopback, read
# with the stand-in server's own codec).
ironmere_test(protocol_word_filter_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/word_filter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/protocol_test.cpp
  DEPS ironmere_protocol)
if(TARGET ironmere_battle_server_lib)
  ironmere_test(protocol_packet_sender_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/packet_sender_test.cpp
    DEPS ironmere_protocol ironmere_net ironmere_battle_server_lib
    LABELS threads
    TIMEOUT 120)
endif()
