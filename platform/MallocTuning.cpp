/*
 * Sets the allocator's options where its header defines them, and trims the heaps on request under
 * glibc.
 */
#include "MallocTuning.h"

#include <malloc.h>

void MallocTuning::apply()
{
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, kArenas);
#endif
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
#endif
}

void MallocTuning::releaseFreed()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
