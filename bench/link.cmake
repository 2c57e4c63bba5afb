# Controller frames built, checksummed and dispatched by the console's link.
keldra_bench(bench_link SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/link_bench.cpp DEPS keldra_link)
