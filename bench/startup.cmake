# The console's start-up to the operation screen, and the console's own work on that path.
keldra_bench(bench_startup
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/startup_bench.cpp ${PROJECT_SOURCE_DIR}/console/config/tests/full_installation.cpp
  DEPS keldra_console_app keldra_zornsim)
target_compile_definitions(bench_startup PRIVATE ORVEX_PROGRAM="$<TARGET_FILE:Orvex>"
                           ZORN_SIM_PROGRAM="$<TARGET_FILE:zorn-sim>")
add_dependencies(bench_startup Orvex zorn-sim)
