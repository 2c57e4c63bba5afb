# The operation screen: a whole DrawScreen with the demo skin, and one zone-state report.
keldra_bench(bench_operation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/operation_bench.cpp
  DEPS keldra_operation keldra_skingen)
