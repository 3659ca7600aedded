zuv_fuzz_target(bridge_packets SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_bridge_packets.cpp LIBS zuv_input)
