#pragma once

// Ends a test or benchmark process once its work is done and printed, without tearing down the
// application and the libraries' globals: the sound library's event thread, which Qt's audio
// backend leaves running into that teardown, now and then failed its own assertion there
// ("io_events_please_scan == 0") after every test had passed, about once in a hundred runs of the
// shell's tests under load. Nothing a test checks may happen after this call.

#include <cstdio>
#include <cstdlib>

namespace testing_support {

[[noreturn]] inline void endProcess(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace testing_support
