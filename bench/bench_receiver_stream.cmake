zuv_benchmark(bench_receiver_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_receiver_stream.cpp LIBS zuv_input)
