# The audio server's relay: a console datagram to the controller's line and the answer back.
if(TARGET Orvex AND TARGET zorn-sim)
  keldra_bench(bench_orvex SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/orvex_bench.cpp
    DEPS keldra_zornsim keldra_linkframe keldra_net keldra_sys)
  target_compile_definitions(bench_orvex PRIVATE ORVEX_PROGRAM="$<TARGET_FILE:Orvex>"
                             ZORN_SIM_PROGRAM="$<TARGET_FILE:zorn-sim>")
  add_dependencies(bench_orvex Orvex zorn-sim)
endif()
