#include "leap_bot/heap.hpp"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace leap_bot {

void give_back_large_blocks() {
#if defined(M_MMAP_THRESHOLD)
  // The C library's own starting threshold, fixed so that it is never raised.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace leap_bot
