# The XML engine is measured against pugixml's DOM on the same bytes.
target_link_libraries(${bench_target} PRIVATE pugixml::pugixml)
