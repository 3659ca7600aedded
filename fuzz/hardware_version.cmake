zuv_fuzz_target(hardware_version SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_hardware_version.cpp LIBS zuv_api)
