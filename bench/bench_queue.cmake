zuv_benchmark(bench_queue SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_queue.cpp LIBS zuv_engine)
