# The console's own time from a controller's fire report to the power-on frame it sends.
keldra_bench(bench_fire_power SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fire_power_bench.cpp
  DEPS keldra_operation)
