# Stored texts read back through the secure store, and strings written through it.
if(TARGET ironmere_record)
  ironmere_fuzz(secure_value SOURCES ${CMAKE_CURRENT_LIST_DIR}/secure_value.cpp DEPS ironmere_record)
  target_compile_definitions(fuzz_secure_value PRIVATE
    IRONMERE_FUZZ_CONFIG_DIR="${IRONMERE_SOURCE_DIR}/config")
endif()
