zuv_fuzz_target(raw_usb_packets SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_raw_usb_packets.cpp LIBS zuv_input)
