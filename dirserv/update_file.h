#pragma once
// fbb.wp as both intakes write it: a file of WpUpdateRecords in the layout of
// wp.sys (108 or 112 bytes, wp_database.h), opened once per message, appended
// to at the end of what it held, never read.
//
// The record position is wider than 16 bits on purpose: the file grows past
// 32,767 records like any other size, and each record lies at position x size.
#include <string>

namespace dirserv {

// Decides the run's record layout, then opens fbb.wp in wpDirectory for
// reading and writing, creating it when it is missing (open result 2), and
// sets the record position to the number of whole records in it (a partial
// record at the end is overwritten). Any other open failure is not reported
// itself: the file stays unopened and taking its size stops the run with 103.
// Sets the two zero bytes after updateTime in the record buffer.
void openUpdateFile();

// Reads the next body line of messageFile into `line`; false when the
// message has no more lines.
bool readUpdateLine(std::string& line);

// Writes the record buffer at the record position and advances it by one.
void writeUpdateRecord();

// Closes the update file, then messageFile.
void closeUpdateFiles();

}  // namespace dirserv
