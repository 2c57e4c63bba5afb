# The animated picture control: loading and painting a large picture of a few small frames.
keldra_bench(bench_picture SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/picture_bench.cpp DEPS keldra_pictureex keldra_testkit_ui)
