zuv_fuzz_target(data_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_data_file.cpp LIBS zuv_input)
