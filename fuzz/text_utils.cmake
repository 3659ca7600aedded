zuv_fuzz_target(text_utils SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_text_utils.cpp LIBS zuv_foundation)
