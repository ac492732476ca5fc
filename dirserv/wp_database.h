#pragma once
// wp.sys as the server reads it: one record by number, the file opened and
// closed for each. A record past the end stops the run (failed read).
#include <cstdint>

#include "formats/wp_record.h"

namespace dirserv {

formats::WpRecord readWpRecord(int32_t recordNumber);

}  // namespace dirserv
