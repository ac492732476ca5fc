#pragma once
// The server's configuration: three values from the BBS's init.srv, read once
// per run before the mode's work.
//
//  configuration line 1  -> bbsCallsign     (cut before its first ".")
//  configuration line 5  -> wpDirectory     (+ "\" unless it ends in one, + "WP\")
//  configuration line 14 -> importFilePath  (as read)
//
// A configuration line is one that is neither empty nor begins with "#".

namespace dirserv {

// Reads "init.srv" from the current folder, else "\fbb\init.srv". When neither
// opens, sounds the two-tone alarm and ends the run with status 0. A file that
// ends before its 14th configuration line ends the run with a report.
void readConfiguration();

}  // namespace dirserv
