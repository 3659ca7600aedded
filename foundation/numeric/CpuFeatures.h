#pragma once

// What the processor offers, asked once per process, for the kernels that
// keep a baseline and a wider form of the same sums.

namespace Zuvion {

struct CpuFeatures {
    bool avx = false;
    bool avx2Fma = false; // AVX2 and fused multiply-add
    bool avx512 = false;  // AVX-512 foundation
};

inline CpuFeatures detectCpuFeatures() {
    CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    f.avx = __builtin_cpu_supports("avx") != 0;
    f.avx2Fma = __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    f.avx512 = __builtin_cpu_supports("avx512f") != 0;
#endif
    return f;
}

// Each answer is kept in its own flag, so that asking costs a test and a
// load where a kernel is chosen.
inline bool cpuHasAvx() {
    static const bool has = detectCpuFeatures().avx;
    return has;
}

inline bool cpuHasAvx2Fma() {
    static const bool has = detectCpuFeatures().avx2Fma;
    return has;
}

inline bool cpuHasAvx512() {
    static const bool has = detectCpuFeatures().avx512;
    return has;
}

} // namespace Zuvion
