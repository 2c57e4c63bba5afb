# Remote log-ins through a client-mode audio server to the console's, one at a time and six at once.
if(TARGET Orvex)
  keldra_bench(bench_login SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/login_bench.cpp
    DEPS keldra_accounts keldra_net keldra_profile keldra_sys)
  target_compile_definitions(bench_login PRIVATE ORVEX_PROGRAM="$<TARGET_FILE:Orvex>")
  add_dependencies(bench_login Orvex)
endif()
