# Message tables and the language choice.
list(APPEND IRONMERE_RECORD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lang_en.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lang_ko.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lang_ja.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_mgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_settext.cpp
)
