# The peer of the XML profile file benchmark.
find_package(pugixml REQUIRED)
target_link_libraries(${bench_target} PRIVATE pugixml::pugixml)
