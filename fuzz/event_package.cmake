zuv_fuzz_target(event_package SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_event_package.cpp LIBS zuv_model)
