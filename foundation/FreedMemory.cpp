#include "foundation/FreedMemory.h"

// Any standard header names the C library; without one the test below would
// fail and nothing would ever be given back.
#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Zuvion {

void returnFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void allocateFromOneHeap() {
#if defined(__GLIBC__)
    ::mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace Zuvion
