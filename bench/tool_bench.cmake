# The benchmark runs the built tool (defined after this folder, which is why
# the test is on the option rather than on the target).
if(VEVORE_BUILD_TOOLS AND UNIX)
  add_dependencies(${bench_target} vevore_tool)
  target_compile_definitions(${bench_target} PRIVATE VEVORE_TOOL_PATH="$<TARGET_FILE:vevore_tool>")
else()
  target_compile_definitions(${bench_target} PRIVATE VEVORE_TOOL_PATH="vevore")
endif()
