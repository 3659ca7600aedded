zuv_fuzz_target(frame_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_frame_reader.cpp LIBS zuv_remote)
