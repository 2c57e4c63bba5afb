# Composing a full 1280 x 768 console frame from 24-bit skin pictures and text.
keldra_bench(bench_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frame_bench.cpp DEPS keldra_gdi)
