# One simulated week of a full weekly schedule on the manual clock: the console's CPU time.
keldra_bench(bench_schedule SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/schedule_bench.cpp
  DEPS keldra_operation keldra_audio_fixtures)
