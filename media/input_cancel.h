// Lets a blocked open or read of an input give up: FFmpeg asks the callback
// installed here whenever a system call of its I/O is interrupted (and now
// and then while it waits), and an input fails with "interrupted" once the
// flag is true. Process-wide, like the signals that set the flag.
#pragma once

#include <atomic>

namespace media {

// The flag outlives every input; nullptr turns the check off.
void cancel_inputs_on(const std::atomic<bool>* flag);

}  // namespace media
