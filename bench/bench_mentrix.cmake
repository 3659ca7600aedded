# Mentrix training and detection: the signature build beside the landed pca and
# fitGmm on the same epochs, the class-score detector per feature vector, and
# the whole trained detection per 0.125-s epoch in a user session.
zuv_benchmark(bench_mentrix SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_mentrix.cpp
              LIBS zuv_mentrix zuv_tools zuv_numeric)
