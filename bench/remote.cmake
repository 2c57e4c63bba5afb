# A remote client's request through two audio servers and the console's link, six sessions up.
if(TARGET Orvex)
  keldra_bench(bench_remote SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/remote_bench.cpp
    DEPS keldra_link keldra_accounts keldra_net keldra_profile keldra_sys)
  target_compile_definitions(bench_remote PRIVATE ORVEX_PROGRAM="$<TARGET_FILE:Orvex>")
  add_dependencies(bench_remote Orvex)
endif()
