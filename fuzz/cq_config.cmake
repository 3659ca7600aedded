zuv_fuzz_target(cq_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_cq_config.cpp LIBS zuv_input)
