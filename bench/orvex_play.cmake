# The audio server's play command to the first audio frame at the output.
if(TARGET keldra_orvex AND TARGET keldra_audio_fixtures)
  keldra_bench(bench_orvex_play SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/orvex_play_bench.cpp
    DEPS keldra_orvex keldra_audio_fixtures)
endif()
