#pragma once

// Four and eight doubles in the lanes of one vector, for kernels that do the
// same sums in every lane and so give each lane the bits of the plain loop.
// Without AVX the compiler carries a V4 in two SSE2 registers. Loads and
// stores go through memcpy, which makes no claim on alignment. A value in
// every lane is written x - V{}: subtracting zero keeps x exactly, -0
// included (adding zero would make it +0), and compiles to a broadcast.
// Everything here is inlined into its caller, whose target decides the
// instructions; nothing takes or returns a vector by value across a call.

#include <cstring>

namespace Zuvion {

typedef double V4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));

template <typename V> inline __attribute__((always_inline)) void load(V& v, const double* p) {
    std::memcpy(&v, p, sizeof v);
}

template <typename V> inline __attribute__((always_inline)) void store(double* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

} // namespace Zuvion
