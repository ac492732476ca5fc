#include "host/wp_layout.h"

namespace host {

// The BBS for Windows always writes 194- and 108-byte records.
WpTimeWidth wpTimeWidth() { return WpTimeWidth{4, false}; }

}  // namespace host
