zuv_fuzz_target(matrix_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_matrix_stream.cpp LIBS zuv_numeric)
