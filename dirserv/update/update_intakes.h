// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The door to the two update intakes, which turn the lines of a WP UPDATE or
// WP AUTO-UPDATE message into records appended to fbb.wp.
#include "dirserv/update/auto_update_intake.h"
#include "dirserv/update/update_intake.h"
