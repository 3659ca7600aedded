zuv_fuzz_target(channel_remap SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_channel_remap.cpp LIBS zuv_detection)
