# Tests of the built tree as a whole: its layers, its export table, the
# packages a consumer builds against, and the other trees' suites.
add_test(NAME include_layers COMMAND Python3::Interpreter
  ${PROJECT_SOURCE_DIR}/tests/include_layers_test.py ${PROJECT_SOURCE_DIR})
add_test(NAME exports.so COMMAND Python3::Interpreter
  ${PROJECT_SOURCE_DIR}/tests/exports_test.py elf $<TARGET_FILE:vevore>)
add_test(NAME package.consumer COMMAND
  ${PROJECT_SOURCE_DIR}/examples/consumer/build-against-install.sh
  ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/package-consumer)
add_test(NAME package.subdirectory COMMAND
  ${PROJECT_SOURCE_DIR}/examples/consumer/build-as-subdirectory.sh
  ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/subdirectory-consumer)
set_tests_properties(package.consumer package.subdirectory PROPERTIES TIMEOUT 300)
if(VEVORE_WIN32_BUILD_DIR)
  include(${PROJECT_SOURCE_DIR}/tests/wine/tests.cmake)
endif()
