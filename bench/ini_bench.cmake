# The peers of the INI benchmark: inih (a library) and SimpleIni (header-only).
target_link_libraries(${bench_target} PRIVATE ${VEVORE_INIH_LIBRARY})
target_include_directories(${bench_target} SYSTEM PRIVATE ${VEVORE_SIMPLEINI_INCLUDE})
