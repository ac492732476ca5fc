#include "host/process.h"

#include <csignal>

namespace host {

void prepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace host
