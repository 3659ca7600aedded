# OpenBLAS serves as the reference for the matrix product.
find_package(BLAS REQUIRED)
zuv_benchmark(bench_matrix SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_matrix.cpp LIBS zuv_numeric BLAS::BLAS)
