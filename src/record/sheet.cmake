# The character sheet.
list(APPEND IRONMERE_RECORD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/save_data_mgr.cpp
)
