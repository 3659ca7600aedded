zuv_benchmark(bench_input SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_input.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_input_streams.cpp LIBS zuv_tools zuv_input)
