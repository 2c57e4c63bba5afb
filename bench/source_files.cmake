# N audio files chosen at once in the PC player's file list dialog: each measured on the
# user-interface thread (milliseconds per file).
if(TARGET keldra_audio_fixtures)
  keldra_bench(bench_source_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/source_files_bench.cpp
    DEPS keldra_scheduler_files keldra_testkit_ui keldra_audio_fixtures)
endif()
