#pragma once
// The server's configuration: three values from the BBS's init.srv, read once
// per run before the mode's work.
//
//  configuration line 1  -> bbsCallsign     (cut before its first ".")
//  configuration line 5  -> wpDirectory     (+ "\" unless it ends in one, + "WP\")
//  configuration line 14 -> importFilePath  (as read)
//
// A configuration line is one that is neither empty nor begins with "#".
//
// The Linux BBS has no init.srv but fbb.conf ("keyword = value" lines), tried
// after both init.srv where the host names one (host/bbs_host.h):
//  callsign -> bbsCallsign    (cut before its first ".")
//  data     -> wpDirectory    (+ "/" unless it ends in one, + "wp/")
//  import   -> importFilePath

namespace dirserv {

// Reads "init.srv" from the current folder, else "\fbb\init.srv". When neither
// opens, sounds the two-tone alarm and ends the run with status 0. A file that
// ends before its 14th configuration line, or a fbb.conf without one of its
// three keys, ends the run with a report and status 100.
void readConfiguration();

}  // namespace dirserv
