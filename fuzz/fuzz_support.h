// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the harnesses share: the BBS tree laid out afresh on the memory host
// (host/memory/memory_host.h) for every run, in-process runs of the two
// programs, the fault the input's first two bytes choose, and the checks of
// a reply and of a run that met a fault.
//
// The server returns its exit status; the builder ends a fatal run through
// host::exitProcess, whose exit hook here throws RunEnded, so that its fatal
// end comes back as its exit status (its state belongs to its run and goes
// with it). Between runs every file a run left open is closed, as a new
// process would have it.
//
// A failed check aborts with a message on standard error, which libFuzzer
// takes for a finding and keeps the input.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/wp_bytes.h"

namespace wpfuzz {

void require(bool ok, const std::string& what);
// The same for a fixed text, which is then not made a string on every check.
void require(bool ok, const char* what);

// Whole files of the memory tree, paths relative to the BBS folder.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);  // "<missing>" when it is not there
bool fileExists(const std::string& path);

// The failure rule's exit statuses.
bool isFailureStatus(int status);

// Which file operation of a run fails, with which errno (0: none). Taken
// from the first two bytes of an input, which the rest of it then follows:
// the first the operation's number, counted from 1 (0 for none), the second
// the error, from a table of the errors a file system gives.
struct FaultPlan {
  long operation = 0;
  int err = 0;
};
FaultPlan takeFaultPlan(const uint8_t*& data, size_t& size);
// After a run: whether its fault was met (the run got that far), and the
// fault and the operation it hit, for a report.
bool faultTaken(const FaultPlan& plan);
std::string describeFault(const FaultPlan& plan);

// Runs DIRSERV with `messagePath` as its argument under the fault and
// returns its exit status; the import file's lock must be gone after it
// (unless the fault was on its delete), and a lock is never waited for. The
// file operations of the run are in host::recordedOperations().
int runServer(const std::string& messagePath, const FaultPlan& plan = {});
// Runs NDXBUILD with `wpFolder` as its argument and returns its exit status.
int runBuilder(const std::string& wpFolder, const FaultPlan& plan = {});

// The stations of the harnesses' database, in record order; every field is
// within its width.
using Station = wpbytes::Station;
const std::vector<Station>& stations();
using wpbytes::wpSysBytes;
// One entry per distinct key, ascending; the first record of a key names it.
std::string indexBytes(const std::vector<Station>& list);
// The reply line that a station's record gives ("On 950615 ...").
std::string listingLine(const Station& st);

// The BBS tree, paths relative to its folder, the current one.
constexpr const char* kBbsCallsign = "QX0BBS";
constexpr const char* kBbsFolder = "/bbs";
constexpr const char* kWpSys = "system/wp/wp.sys";
constexpr const char* kIndex = "system/wp/wp_sys.ndx";
constexpr const char* kUpdateFile = "system/wp/fbb.wp";
constexpr const char* kImportFile = "mail.in";
constexpr const char* kMessage = "msg.txt";
// An earlier message in the import file, with the end-of-file mark the reply
// takes the place of.
extern const std::string kEarlierImport;  // with its mark
extern const std::string kEarlierText;    // what stays of it
// Two records of an earlier run of the intakes.
extern const std::string kEarlierUpdates;

// A configuration for the tree: line 1 QX0BBS..., line 5 "C:\BBS\SYSTEM",
// line 14 "C:\BBS\MAIL.IN", with comment and empty lines among them. The
// paths are absolute, as a BBS writes them: the path layer then resolves
// the folders once a run, as it does for the programs.
std::string treeConfiguration();
// Makes the memory tree new, holding only the BBS tree: init.srv, wp.sys, the
// index and the earlier import file and fbb.wp.
void layOutTree();

// A message: `input` up to its first CR becomes the header line (byte 26,
// which would end the text, dropped), then `subject`, then the rest of
// `input` (an LF right after that CR belongs to it) as the body.
std::string messageOf(const uint8_t* data, size_t size, const std::string& subject);

// Checks the import file after a query run: for a failure, exactly as it was
// before; for status 0, the earlier text unchanged, then only whole lines
// ending in CR LF with no CR, LF or byte 26 inside, making a complete reply
// (the three opening lines, answer lines, the signature line, an empty line
// and "/EX").
// `callsign` is the bbsCallsign the run read. Returns the answer lines.
std::vector<std::string> checkReply(const std::string& before, const std::string& after, int status,
                                    const std::string& callsign);

// Whether the last recorded file operation was on a file of that name.
bool lastOperationOn(const std::string& name);

// The server's files after a run.
struct Outcome {
  int status = 0;
  std::string importFile, updates, wpSys, index;
  bool alarm = false;  // the speaker sounded
  long operations = 0;  // the file operations the run made
};
// Lays the tree out with `layOut`, which writes the message among the rest,
// and runs the server on it under the fault.
Outcome serve(const std::function<void()>& layOut, const FaultPlan& plan);
// Runs the server once more under the fault and checks the outcome against
// the fault-free one, `reference`: a fault not met changes nothing; one met
// ends the run by the failure rule, with the import file as it was and
// fbb.wp holding its earlier records and whole records of the reference's
// after them, or lets it end with status 0 with the reference's files, or
// with none written and the alarm sounded (init.srv not to be opened); the
// index is as it was, or as the reference made it fresh.
// A fault past the reference's last operation is never met: the run, the
// reference's own again, is not made.
void checkFaulted(const std::function<void()>& layOut, const Outcome& reference, const FaultPlan& plan);

}  // namespace wpfuzz
