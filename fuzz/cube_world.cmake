zuv_fuzz_target(cube_world SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_cube_world.cpp LIBS zuv_mentrix_core)
