# Shared build rules: warnings for our own code, outside headers as system includes.
# Warnings become errors only where asked (scripts/test, which CI runs): a user's compiler of another
# version may warn where ours does not, and that must not stop the build.
option(KELDRA_WERROR "Treat compiler warnings as errors" OFF)
if(KELDRA_WERROR)
  set(KELDRA_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers)
else()
  set(KELDRA_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
endif()
# GCC 12 at -O3 (Release) takes copies it inlines from the standard library (std::string's
# operator+ with a literal on the left, vector::insert into a vector of known small size) for
# overlapping or out-of-bounds ones. Those four checks stay warnings there, never errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KELDRA_WARNINGS "$<$<CONFIG:Release>:-Wno-error=array-bounds;-Wno-error=restrict;-Wno-error=stringop-overflow;-Wno-error=stringop-overread>")
endif()

# keldra_library(NAME SOURCES ... [DEPS ...])
function(keldra_library name)
  cmake_parse_arguments(KL "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${KL_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KELDRA_WARNINGS})
  if(KL_DEPS)
    target_link_libraries(${name} PUBLIC ${KL_DEPS})
  endif()
endfunction()

# Seconds each test may take. The sanitizer builds (scripts/sanitize) allow more: their code runs
# several times slower, and a test that is only slow there must not count as failed.
set(KELDRA_TEST_TIMEOUT 120 CACHE STRING "Seconds each test may take")

# keldra_test(NAME SOURCES ... [DEPS ...] [TIMES n]): one GoogleTest binary, each test its own
# CTest case, each allowed n times the seconds above (1 unless given: system tests that start
# several programs, each logging in with a password check, take longer on a loaded machine).
function(keldra_test name)
  if(NOT KELDRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(KT "" "TIMES" "SOURCES;DEPS" ${ARGN})
  if(NOT KT_TIMES)
    set(KT_TIMES 1)
  endif()
  math(EXPR timeout "${KT_TIMES} * ${KELDRA_TEST_TIMEOUT}")
  add_executable(${name} ${KT_SOURCES})
  target_compile_options(${name} PRIVATE ${KELDRA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${KT_DEPS} keldra_testkit GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout})
endfunction()

# keldra_bench(NAME SOURCES ... [DEPS ...]): a Google Benchmark program (not run by the tests).
function(keldra_bench name)
  cmake_parse_arguments(KB "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${KB_SOURCES})
  target_compile_options(${name} PRIVATE ${KELDRA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${KB_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# keldra_language_table(TARGET LANGUAGE_FILE HEADER): the numbered texts of the shipped language
# file built into TARGET as ShippedLanguageText (declared in HEADER), which stands in for a text
# that an installation's language file, laid out by an older release, lacks.
function(keldra_language_table target language_file header)
  get_filename_component(stem ${language_file} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_texts.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND keldra-langtable ${language_file} ${header} ${out}
    DEPENDS keldra-langtable ${language_file}
    COMMENT "Shipped texts of ${language_file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
