if(TARGET ironmere_session)
  ironmere_test(session_word_filter_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/word_filter_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/protocol_test.cpp
    DEPS ironmere_session)
endif()
if(TARGET ironmere_session AND TARGET ironmere_net AND TARGET ironmere_battle_server_lib
   AND EXISTS ${IRONMERE_SOURCE_DIR}/src/net/network_manager.hpp)
  ironmere_test(session_packet_sender_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/packet_sender_test.cpp
    DEPS ironmere_session ironmere_net ironmere_battle_server_lib
    LABELS threads
    TIMEOUT 120)
endif()
