# The start-up compaction of the schedule play lists.
keldra_bench(bench_playlist SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/playlist_bench.cpp DEPS keldra_config)
