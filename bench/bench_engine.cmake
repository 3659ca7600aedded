# The whole engine: the demo recording played without pacing through the
# assembled engine, and the latency from a block posted to an idle main
# thread to its state event.
zuv_benchmark(bench_engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp
              LIBS zuv_assembly zuv_engine zuv_tools zuv_model)
