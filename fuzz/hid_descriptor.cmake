zuv_fuzz_target(hid_descriptor SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_hid_descriptor.cpp LIBS zuv_platform)
