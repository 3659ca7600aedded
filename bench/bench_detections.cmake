# Each detection per 4-sample block through one user's session, beside the
# shared per-window transform chain in the same run.
zuv_benchmark(bench_detections SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_detections.cpp
              LIBS zuv_detection zuv_engine zuv_tools zuv_session zuv_model)
