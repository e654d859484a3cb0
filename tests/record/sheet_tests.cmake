if(TARGET ironmere_record)
  ironmere_test(record_sheet_math_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sheet_math_test.cpp
    DEPS ironmere_record)
endif()
if(TARGET ironmere_record AND TARGET ironmere_battle AND TARGET ironmere_net
   AND TARGET ironmere_battle_server_lib)
  ironmere_test(record_sheet_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sheet_mgr_test.cpp
    DEPS ironmere_record ironmere_battle ironmere_net ironmere_battle_server_lib
    LABELS threads
    TIMEOUT 120)
endif()
