# Arbitrary bytes opened as a preference store: opened with what they hold, or refused.
if(TARGET ironmere_engine_core)
  ironmere_fuzz(profile_open SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_open.cpp
    DEPS ironmere_engine_core SQLite::SQLite3)
endif()
