# Mouth-to-speaker latency of a remote microphone over loopback.
if(TARGET keldra_orvex)
  keldra_bench(bench_microphone SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/microphone_bench.cpp DEPS keldra_orvex)
endif()
