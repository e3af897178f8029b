// SIGINT and SIGTERM stop the work at the next frame; the output's temporary
// file is then removed on the way out and the command exits with 1.
#pragma once

#include <atomic>

namespace cli {

void install_interrupt_handlers();
// Set by the handlers; the writer polls it too.
const std::atomic<bool>& interrupt_flag();
bool interrupted();

}  // namespace cli
