# The real FFT beside FFTW's r2c plan (the reference only: nothing else links
# FFTW), the per-window feature chain and the filter transform.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
zuv_benchmark(bench_frequency SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_frequency.cpp LIBS zuv_numeric PkgConfig::FFTW3)
