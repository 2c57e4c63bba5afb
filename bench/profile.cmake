keldra_bench(bench_profile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/profile_bench.cpp DEPS keldra_profile)
