zuv_fuzz_target(receiver_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_receiver_settings.cpp LIBS zuv_input)
