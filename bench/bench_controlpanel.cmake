# The control panel's 10 ms engine pump, with and without the main window.
if(ZUV_BUILD_GUI)
  zuv_benchmark(bench_controlpanel SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_controlpanel.cpp
    LIBS zuv_controlpanel zuv_cp_bridge Qt5::Widgets)
endif()
