# A request through the engine API: to an idle in-process engine beside the
# bare queue ping-pong, and through the remote-engine proxy beside the bare
# remote-event client, each pair in the same run.
zuv_benchmark(bench_api SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_api.cpp LIBS zuv_api zuv_remote zuv_engine)
