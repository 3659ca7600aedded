# Mentrix training and detection: the signature build beside the landed pca and
# fitGmm on the same epochs, and the class-score detector per feature vector.
zuv_benchmark(bench_mentrix SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_mentrix.cpp LIBS zuv_mentrix zuv_numeric)
