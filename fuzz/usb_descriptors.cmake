zuv_fuzz_target(usb_descriptors SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_usb_descriptors.cpp LIBS zuv_platform)
