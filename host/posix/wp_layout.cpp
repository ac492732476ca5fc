#include "host/wp_layout.h"

#include <ctime>

namespace host {

WpTimeWidth wpTimeWidth() { return WpTimeWidth{sizeof(std::time_t), true}; }

}  // namespace host
