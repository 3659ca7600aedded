#pragma once
// After a large message (a set-profile request of many MiB) has been parsed
// and freed, the C library's allocator keeps the freed pages for the life of
// the process; this gives them back to the system. Cheap enough for a rare
// large message, too dear for every small one. Any thread.

namespace Zuvion {

void returnFreedMemory();

} // namespace Zuvion
