zuv_benchmark(bench_suites SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_suites.cpp LIBS zuv_zuvkey)
