# The peer of the XML profile file benchmark.
target_link_libraries(${bench_target} PRIVATE pugixml::pugixml)
