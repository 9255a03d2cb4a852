# The peers of the INI benchmark: inih (a library) and SimpleIni (header-only).
find_library(VEVORE_INIH_LIBRARY NAMES inih REQUIRED)
find_path(VEVORE_SIMPLEINI_INCLUDE SimpleIni.h REQUIRED)
target_link_libraries(${bench_target} PRIVATE ${VEVORE_INIH_LIBRARY})
target_include_directories(${bench_target} SYSTEM PRIVATE ${VEVORE_SIMPLEINI_INCLUDE})
