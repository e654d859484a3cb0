# Shared build rules: warnings, sanitizers and the helpers every folder uses.

add_library(ironmere_options INTERFACE)
target_compile_options(ironmere_options INTERFACE -Wall -Wextra)
if(IRONMERE_WERROR)
  target_compile_options(ironmere_options INTERFACE -Werror)
endif()
target_compile_definitions(ironmere_options INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)

if(IRONMERE_SANITIZE STREQUAL "asan")
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
elseif(IRONMERE_SANITIZE STREQUAL "tsan")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
elseif(NOT IRONMERE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "IRONMERE_SANITIZE must be empty, asan or tsan")
endif()

if(IRONMERE_FUZZ)
  # Coverage instrumentation for every library the fuzz targets link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set(IRONMERE_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)

# ironmere_library(<folder> SOURCES ... DEPS ...): the library ironmere_<folder>,
# whose headers are included as "<folder>/<file>.hpp" from src/.
function(ironmere_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(name ironmere_${folder})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${IRONMERE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ironmere_options ${ARG_DEPS})
endfunction()

# ironmere_test(<name> SOURCES ... DEPS ... [LABELS ...] [TIMEOUT s]): a GoogleTest
# program whose cases CTest runs one by one, in parallel.
function(ironmere_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${IRONMERE_SOURCE_DIR}/tests ${IRONMERE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ironmere_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    IRONMERE_TEST_SOURCE_DIR="${IRONMERE_SOURCE_DIR}" IRONMERE_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${IRONMERE_SOURCE_DIR}
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# ironmere_bench(<name> SOURCES ... DEPS ...): a Google Benchmark program bench_<name>.
function(ironmere_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${IRONMERE_SOURCE_DIR}/bench ${IRONMERE_SOURCE_DIR}/src)
  target_link_libraries(bench_${name} PRIVATE ironmere_options ${ARG_DEPS} benchmark::benchmark)
endfunction()

# ironmere_fuzz(<name> SOURCES ... DEPS ...): a libFuzzer target fuzz_<name>.
function(ironmere_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_include_directories(fuzz_${name} PRIVATE ${IRONMERE_SOURCE_DIR}/src ${IRONMERE_SOURCE_DIR}/tests)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ironmere_options ${ARG_DEPS})
endfunction()
