/*
 * Calls malloc_trim(0), asking for no padding at the heap top.
 */
#include "platform/core/heap.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void ReleaseFreeHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace eng
