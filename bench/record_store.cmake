# A secure store read against the bare cryptography it needs.
if(TARGET ironmere_record)
  ironmere_bench(record_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/record_store.cpp
    DEPS ironmere_record OpenSSL::Crypto)
  target_compile_definitions(bench_record_store PRIVATE
    IRONMERE_BENCH_CONFIG_DIR="${IRONMERE_SOURCE_DIR}/config")
endif()
