zuv_fuzz_target(remote_server_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_remote_server_settings.cpp
  LIBS zuv_cp_bridge Qt5::Core)
