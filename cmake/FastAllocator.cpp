// Compiled into each executable that uses mimalloc (cmake/Allocator.cmake), never into a library.

#include <mimalloc.h>

namespace {

// A large body needs hundreds of megabytes of fresh memory for the parser's buffers and the
// records, and on a virtual machine the first touch of every 4 KiB page is a costly fault. With
// large OS pages mimalloc asks the kernel for transparent huge pages on its segments, so that
// memory faults in once per 2 MiB. Set before main: segments reserved later all use it.
[[gnu::constructor(101)]] void preferLargePages() { mi_option_enable(mi_option_large_os_pages); }

}  // namespace
