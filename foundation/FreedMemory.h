#pragma once
// After a large message (a set-profile request of many MiB) has been parsed
// and freed, the C library's allocator keeps the freed pages for the life of
// the process; this gives them back to the system. Cheap enough for a rare
// large message, too dear for every small one. Any thread.

namespace Zuvion {

void returnFreedMemory();

// Once, at the start of a program, before its threads: every thread then
// takes its memory from the one heap that returnFreedMemory gives back
// whole. With a heap per thread (the allocator's default), free memory at
// the end of another thread's heap stays with the process: a large message
// parsed on a server thread would keep up to 64 MiB for good.
void allocateFromOneHeap();

} // namespace Zuvion
