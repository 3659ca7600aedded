zuv_fuzz_target(excite_scaling SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_excite_scaling.cpp LIBS zuv_detection)
