#pragma once
// The query message: its body read into query keys, the last route line kept,
// and from these the sender's callsign and the BBS the reply is addressed to.
// Called by the reply composition in this order.

namespace dirserv {

// Reads the body of messageFile (open at its first body line) to its end into
// queryKeys and routeLine, then closes the file. A key is a line of at most 7
// characters once its first " ?" is removed, upper-cased; empty lines and the
// line "/EX" are none. Keys after the 50th are ignored, but reading goes on so
// that a later route line still counts.
void readQueryBody();

// senderCallsign from headerLine: the word behind "< " (or behind the line's
// first character when it holds no "<").
void takeSenderCallsign();

// senderBbs from routeLine: the address behind "@:" (or behind its first
// character), then behind any "@", cut before its first "." and any "-";
// bbsCallsign when the body had no route line.
void takeSenderBbs();

}  // namespace dirserv
