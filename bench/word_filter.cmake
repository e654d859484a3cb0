if(TARGET ironmere_protocol)
  ironmere_bench(word_filter SOURCES ${CMAKE_CURRENT_LIST_DIR}/word_filter.cpp DEPS ironmere_protocol)
endif()
