# Runs every fuzz target of a clang build tree (VEVORE_FUZZ_BUILD_DIR) for a
# bounded time from its seed corpus fuzz/corpus/NAME/, as tests of this tree.
set(VEVORE_FUZZ_SECONDS 60 CACHE STRING "Seconds each fuzz target runs in the test suite")
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(source ${fuzz_sources})
  get_filename_component(fuzz_target ${source} NAME_WE)
  add_test(NAME fuzz.${fuzz_target}
    COMMAND ${PROJECT_SOURCE_DIR}/fuzz/run-fuzzer.sh
            ${VEVORE_FUZZ_BUILD_DIR}/fuzz/${fuzz_target}
            ${PROJECT_SOURCE_DIR}/fuzz/corpus/${fuzz_target}
            ${VEVORE_FUZZ_SECONDS})
  set_tests_properties(fuzz.${fuzz_target} PROPERTIES LABELS fuzz
    TIMEOUT 900)
endforeach()
