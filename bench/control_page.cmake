# The control page's faders dragged across their whole range: the frames sent and the
# user-interface thread's time per mouse move.
keldra_bench(bench_control_page SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/control_page_bench.cpp
  DEPS keldra_operation keldra_testkit_ui)
