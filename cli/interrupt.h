// SIGINT and SIGTERM stop the work at the next frame; the output's temporary
// file is then removed on the way out and the command exits with 1.
#pragma once

#include <atomic>
#include <string>

#include "cli/command_errors.h"

namespace cli {

void install_interrupt_handlers();
// Set by the handlers; the writer polls it too.
const std::atomic<bool>& interrupt_flag();
bool interrupted();

// The failure an interrupted write ends with: "interrupted; 'OUTPUT' was not written".
RuntimeFailure interrupted_failure(const std::string& output);

}  // namespace cli
