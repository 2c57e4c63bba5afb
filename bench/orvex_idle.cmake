# The idle audio server's wake-ups and CPU, before and after a play (a timed run of the program).
if(TARGET Orvex AND TARGET keldra_audio_fixtures)
  keldra_bench(bench_orvex_idle SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/orvex_idle_bench.cpp
    DEPS keldra_audio_fixtures keldra_linkframe keldra_net keldra_sys keldra_base)
  target_compile_definitions(bench_orvex_idle PRIVATE ORVEX_PROGRAM="$<TARGET_FILE:Orvex>")
  add_dependencies(bench_orvex_idle Orvex)
endif()
