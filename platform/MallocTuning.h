#pragma once

// How the program's allocator keeps memory, set once at start before other
// threads run: one arena for every thread (the virtual machine's many and
// the window's, which then reuse each other's freed blocks), and large
// blocks (the store's copy of every exercise) given back to the system when
// freed instead of kept in the heap.
class MallocTuning
{
public:
    static constexpr int kArenas = 1;
    static constexpr int kOwnMappingFrom = 16 * 1024 * 1024;

    static void apply();
    // Gives the free pages inside the heaps back to the system: blocks freed
    // below ones still in use stay resident otherwise.
    static void releaseFreed();
};
