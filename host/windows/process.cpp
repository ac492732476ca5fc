#include "host/process.h"

namespace host {

// Windows has no signal for a file-size limit: nothing to set up.
void prepareProcess() {}

}  // namespace host
