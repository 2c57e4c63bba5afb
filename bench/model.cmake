# Loading a full installation into the model.
keldra_bench(bench_model
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/model_bench.cpp ${PROJECT_SOURCE_DIR}/console/config/tests/full_installation.cpp
  DEPS keldra_config)
