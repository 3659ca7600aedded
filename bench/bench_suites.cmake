# The suite panels' work per state: ZuvKey's mapping evaluation and the
# Mentrix cube's motion tick; with the GUI also the real-time charts, the
# Moodra tab, the Facior tab and the paint of the cube view (then the program runs a
# QApplication, on a display when there is one: the cube view needs GL).
if(ZUV_BUILD_GUI)
  zuv_benchmark(bench_suites SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_suites.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench_suites_charts.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_suites_cube.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench_suites_facior.cpp
    LIBS zuv_zuvkey zuv_mentrix_core zuv_mentrix_cube zuv_controlpanel Qt5::Widgets Qt5::Test)
  if(TARGET bench_suites)
    target_compile_definitions(bench_suites PRIVATE ZUV_BENCH_SUITES_GUI)
  endif()
else()
  zuv_benchmark(bench_suites SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_suites.cpp LIBS zuv_zuvkey zuv_mentrix_core)
endif()
