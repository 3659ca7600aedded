#pragma once

// What the processor offers, asked once per process, for the kernels that
// keep a baseline and a wider form of the same sums.

namespace Zuvion {

struct CpuFeatures {
    bool avx = false;
    bool avx2Fma = false; // AVX2 and fused multiply-add
    bool avx512 = false;  // AVX-512 foundation
};

inline const CpuFeatures& cpuFeatures() {
    static const CpuFeatures features = [] {
        CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        f.avx = __builtin_cpu_supports("avx") != 0;
        f.avx2Fma = __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
        f.avx512 = __builtin_cpu_supports("avx512f") != 0;
#endif
        return f;
    }();
    return features;
}

inline bool cpuHasAvx() {
    return cpuFeatures().avx;
}

inline bool cpuHasAvx2Fma() {
    return cpuFeatures().avx2Fma;
}

inline bool cpuHasAvx512() {
    return cpuFeatures().avx512;
}

} // namespace Zuvion
