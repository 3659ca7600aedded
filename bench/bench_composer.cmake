zuv_benchmark(bench_composer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_composer.cpp LIBS zuv_zml Qt5::Core)
