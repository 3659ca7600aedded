zuv_fuzz_target(facior_profile SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_facior_profile.cpp LIBS zuv_facior zuv_model)
