// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The door to the BBS's files and configuration, as the server's other parts
// use them: init.srv and fbb.conf read into a Config, the WP files and the
// run's record layout, the one line reader, the 255-character limit, the
// import file and the output files, and the listing line of a station.
#include "dirserv/bbs/bbs_conf.h"
#include "dirserv/bbs/config.h"
#include "dirserv/bbs/import_file.h"
#include "dirserv/bbs/line_reader.h"
#include "dirserv/bbs/listing_line.h"
#include "dirserv/bbs/output_file.h"
#include "dirserv/bbs/short_text.h"
#include "dirserv/bbs/wp_database.h"
