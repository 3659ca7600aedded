zuv_fuzz_target(zdk_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_zdk_config.cpp LIBS zuv_model)
