zuv_benchmark(bench_composer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_composer.cpp
  LIBS zuv_zml zuv_composer_engine zuv_composer_server Qt5::Core)
