# Message tables and the language choice.
ironmere_test(record_lang_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lang_english_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang_tables_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang_manager_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang_settext_test.cpp
  DEPS ironmere_record ironmere_net)
