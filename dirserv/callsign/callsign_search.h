// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The door to the searches by callsign over wp_sys.ndx: the run's index
// (made fresh when stale), the exact search and the range listings, and the
// records their entries name, checked.
#include "dirserv/callsign/fresh_index.h"
#include "dirserv/callsign/index_file.h"
#include "dirserv/callsign/index_search.h"
#include "dirserv/callsign/range_listing.h"
