zuv_fuzz_target(packet_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_packet_decoder.cpp LIBS zuv_input)
