#pragma once

#include <cstddef>

// What this executable's own code holds through operator new, in all its
// forms: the executable that links AllocationCounter.cpp has its global
// allocation and deallocation functions replaced by counting ones. The
// system's DLLs (Direct3D, Wine) allocate on their own and are not counted.
struct NewAllocations {
    size_t bytes;   // as requested, live
    size_t blocks;  // live
};

NewAllocations LiveNewAllocations();
