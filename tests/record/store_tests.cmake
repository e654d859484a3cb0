# Secure preference store, stored keys and the save checksum.
ironmere_test(record_store_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/store_base64_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store_codec_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store_prefs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store_checksum_test.cpp
  DEPS ironmere_record)
target_compile_definitions(record_store_tests PRIVATE
  IRONMERE_TEST_CONFIG_DIR="${IRONMERE_SOURCE_DIR}/config")
