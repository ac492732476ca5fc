// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Answers from wp.sys as it stands, whatever the age of wp_sys.ndx.
//
// The BBS changes wp.sys all day and the index is made at night, so an index
// may name records that have moved, or miss stations added since. The run's
// index is checked on first use: a missing index, or one older than wp.sys,
// is replaced first. Every entry an answer reads is checked too: its record
// must lie within wp.sys and hold the entry's key (its callsign's first six
// bytes, as the builder makes keys); one that does not makes the answer
// start again from a fresh index (kIndexStale). An index that passes both is
// used as it stands.
//
// A fresh index is made by the builder's own code, run here with its console
// quiet, and takes the old one's place whole, as ndxbuild's does, so that a
// search, another server or the nightly wp-reindex never sees half of one.
// Where the server may not write the WP folder, or dirserv.ini says
// refresh_index = no, the index is made in memory instead, from one pass over
// wp.sys, and the file is left as it is.
#include <cstdint>

#include "dirserv/bbs/bbs_files.h"
#include "dirserv/callsign/index_file.h"
#include "dirserv/failure.h"
#include "formats/index_entry.h"
#include "formats/wp_record.h"

namespace dirserv {

// Not the DOS number of a failure: the index named a record that does not
// hold its key (or lies past the end of wp.sys). The answer that met it
// starts again after refreshIndex; it never reaches the report.
constexpr int kIndexStale = -1;

// Fresh indexes one run makes at most: wp.sys changing under every one of
// them is a BBS rewriting it faster than it can be read.
constexpr int kMostRefreshes = 3;

// Opens the index the run answers from, made fresh first when the file is
// missing or older than wp.sys (checked once a run).
Result<IndexFile> openRunIndex(WpFiles& wp);

// A fresh index for the rest of the run, after an answer met a stale entry.
Failure refreshIndex(WpFiles& wp);

// The record `entry` names, checked against the entry's key: a failure of
// kIndexStale for an entry that names the wrong record.
Result<formats::WpRecord> readIndexedRecord(WpFiles& wp, const formats::IndexEntry& entry);

}  // namespace dirserv
