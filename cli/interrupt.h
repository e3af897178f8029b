// SIGINT and SIGTERM stop the work at the next frame; the output's temporary
// file is then removed on the way out and the command exits with 128 plus the
// signal's number (130, 143), as shells expect of an interrupted program.
#pragma once

#include <atomic>
#include <string>

#include "cli/command_errors.h"

namespace cli {

void install_interrupt_handlers();
// Set by the handlers; the writer polls it too.
const std::atomic<bool>& interrupt_flag();
bool interrupted();
// The first signal that arrived, 0 for none.
int interrupt_signal();
// `code` for a failure, unless a signal caused it: then 128 + the signal.
int failure_exit_code(int code);

// The failure an interrupted write ends with: "interrupted; 'OUTPUT' was not written".
RuntimeFailure interrupted_failure(const std::string& output);

}  // namespace cli
