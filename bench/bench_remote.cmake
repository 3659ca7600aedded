zuv_benchmark(bench_remote SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_remote.cpp LIBS zuv_remote)
