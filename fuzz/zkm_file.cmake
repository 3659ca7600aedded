zuv_fuzz_target(zkm_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_zkm_file.cpp LIBS zuv_zuvkey)
