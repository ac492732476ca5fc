// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The door to the searches by field: a line read as a search, the one pass
// over wp.sys for all of a message's searches, their caps from dirserv.ini,
// and the answer lines.
#include "dirserv/field/field_search.h"
#include "dirserv/field/search_answer.h"
#include "dirserv/field/search_caps.h"
#include "dirserv/field/wp_scan.h"
