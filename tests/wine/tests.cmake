# Runs the cross-built Windows tree (VEVORE_WIN32_BUILD_DIR) under wine, as
# tests of this tree: the whole suite in a few big wine processes, the
# debugger texts of the module's life cycle, and the DLL's export list. All
# share one throw-away wine prefix that a fixture creates and removes.
set(wine_tree ${VEVORE_WIN32_BUILD_DIR})
set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine_run ${PROJECT_SOURCE_DIR}/tests/wine/run-wine.sh ${wine_prefix})

add_test(NAME wine.prefix COMMAND ${wine_run} --create)
add_test(NAME wine.cleanup COMMAND ${wine_run} --remove)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300 LABELS wine)
set_tests_properties(wine.cleanup PROPERTIES FIXTURES_CLEANUP wine LABELS wine)

# Wine starts slowly, so the suite runs as a few shards, not a process per
# test case.
set(VEVORE_WINE_SHARDS 4 CACHE STRING "Wine processes that share the Windows test suite")
math(EXPR last_shard "${VEVORE_WINE_SHARDS} - 1")
foreach(shard RANGE ${last_shard})
  add_test(NAME wine.suite.${shard} COMMAND ${wine_run} ${wine_tree}/vevore_tests.exe)
  set_tests_properties(wine.suite.${shard} PROPERTIES
    ENVIRONMENT "GTEST_TOTAL_SHARDS=${VEVORE_WINE_SHARDS};GTEST_SHARD_INDEX=${shard}"
    FIXTURES_REQUIRED wine TIMEOUT 900 LABELS wine)
endforeach()

add_test(NAME wine.debug_texts COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/check-debug-texts.sh
  ${wine_prefix} ${wine_tree}/debug_texts_probe.exe)
set_tests_properties(wine.debug_texts PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 LABELS wine)

add_test(NAME exports.dll COMMAND Python3::Interpreter
  ${PROJECT_SOURCE_DIR}/tests/exports_test.py pe ${wine_tree}/vevore.dll
  i686-w64-mingw32-objdump)
