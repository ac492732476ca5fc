#pragma once
// wp.sys as the server reads it: one record by number, the file opened and
// closed for each. A record past the end stops the run (failed read).
//
// The record layout of the run (wp.sys, and fbb.wp which follows it) is
// decided once, on first need, from the first records of wp.sys where the
// host's BBS has more than one layout (host/wp_layout.h); a wp.sys that is
// missing or empty gives the host's own layout. A wp.sys there but unreadable
// stops the run: guessing could write fbb.wp records the BBS misreads.
#include <cstdint>

#include "formats/record_layout.h"
#include "formats/wp_record.h"

namespace dirserv {

const formats::RecordLayout& recordLayout();

formats::WpRecord readWpRecord(int32_t recordNumber);

}  // namespace dirserv
