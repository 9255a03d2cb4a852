# The benchmark runs the built tool, or the one on the PATH when the tree has
# none.
if(TARGET vevore_tool)
  add_dependencies(${bench_target} vevore_tool)
  target_compile_definitions(${bench_target} PRIVATE VEVORE_TOOL_PATH="$<TARGET_FILE:vevore_tool>")
else()
  target_compile_definitions(${bench_target} PRIVATE VEVORE_TOOL_PATH="vevore")
endif()
