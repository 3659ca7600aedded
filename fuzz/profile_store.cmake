zuv_fuzz_target(profile_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_profile_store.cpp LIBS zuv_model)
