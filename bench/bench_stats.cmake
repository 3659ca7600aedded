# The training statistics; LAPACKE's own SVD is the reference for pca.
zuv_benchmark(bench_stats SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_stats.cpp LIBS zuv_numeric lapacke)
