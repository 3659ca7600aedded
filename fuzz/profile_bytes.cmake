zuv_fuzz_target(profile_bytes SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_profile_bytes.cpp LIBS zuv_model)
