#pragma once
// The BBS's import file as the reply is written into it: opened once per run
// for appending, one text line written at a time, closed after the last line.
// What stood in the file before is never changed, except that an end-of-file
// mark (byte 26) near its end is cut away so the reply follows the text.
#include <cstdint>
#include <string_view>

namespace dirserv {

// How far from the end a byte 26 is looked for.
constexpr int64_t kEndMarkWindow = 128;

// Opens importFilePath for appending, creating it when it does not exist. When
// the file holds a byte 26 within its last 128 bytes, cuts it at the first one.
void openImportFile();

// Writes `text` and CR LF as one line at the end of the import file. A CR, LF
// or byte 26 inside `text` is written as a blank, so that nothing taken from a
// message or a record can end the line or the message early. A failed write
// cuts the file back to its last complete line before the run stops.
void writeReplyLine(std::string_view text);

void closeImportFile();

}  // namespace dirserv
