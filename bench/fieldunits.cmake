# One full poll cycle of the monitored field units through the console's link.
keldra_bench(bench_fieldunits SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fieldunits_bench.cpp DEPS keldra_link)
