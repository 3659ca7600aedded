# The control panel's 10 ms engine pump, with and without the main window,
# and its re-server for remote clients against the local engine's event rate.
if(ZUV_BUILD_GUI)
  zuv_benchmark(bench_controlpanel SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_controlpanel.cpp
    LIBS zuv_controlpanel zuv_cp_bridge Qt5::Widgets Qt5::Test)
endif()
if(TARGET bench_controlpanel)
  # The re-server's reference plays the committed demo recording.
  target_compile_definitions(bench_controlpanel PRIVATE ZUV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
