#pragma once
// What the harnesses share: a work folder made once per process and current
// from then on, whole-file reads and writes, in-process runs of the two
// programs, the BBS tree the server works in, and the checks of a reply.
//
// The programs end a run through host::exitProcess; here its exit hook throws
// RunEnded, so a run that stops by the failure rule or a fatal end comes back
// as its exit status. Between runs every file a run left open is closed and
// the programs' module state is made new, as a new process would have it.
//
// A failed check aborts with a message on standard error, which libFuzzer
// takes for a finding and keeps the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/fault.h"

namespace wpfuzz {

void require(bool ok, const std::string& what);

// The work folder, made under TMPDIR or /tmp on the first call and removed
// at exit.
const std::string& workFolder();
// Makes the work folder current for the harness's paths and the programs'
// (the server finds init.srv there) while it lives; libFuzzer's own paths
// may be relative to the folder it was started in.
class InWorkFolder {
 public:
  InWorkFolder();
  ~InWorkFolder();
  InWorkFolder(const InWorkFolder&) = delete;
  InWorkFolder& operator=(const InWorkFolder&) = delete;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);  // "<missing>" when it cannot be read
bool fileExists(const std::string& path);

// The failure rule's exit statuses.
bool isFailureStatus(int status);

// Runs DIRSERV with `messagePath` as its argument and returns its exit status;
// the import file's lock must be gone after it, and a lock is never waited for.
// Its state (dirserv::server()) stays as the run left it until the next run;
// the file operations of the run are in host::recordedOperations().
int runServer(const std::string& messagePath);
// Runs NDXBUILD with `wpFolder` as its argument and returns its exit status.
int runBuilder(const std::string& wpFolder);

// The stations of the harnesses' database, in record order; every field is
// within its width.
struct Station {
  std::string callsign;
  std::string homeBbs;
  std::string name;
  std::string zip;
  std::string qth;
};
const std::vector<Station>& stations();
std::string wpSysBytes(const std::vector<Station>& list);
// One entry per distinct key, ascending; the first record of a key names it.
std::string indexBytes(const std::vector<Station>& list);
// The reply line that a station's record gives ("On 950615 ...").
std::string listingLine(const Station& st);

// The BBS tree, paths relative to the work folder.
constexpr const char* kBbsCallsign = "QX0BBS";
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

// A configuration for the tree: line 1 QX0BBS..., line 5 "system", line 14
// "mail.in", with comment and empty lines among them.
std::string treeConfiguration();
// Writes init.srv, wp.sys, the index and the earlier files of the tree; once.
void layOutTree();
// Puts the import file and fbb.wp back as layOutTree left them.
void restoreOutputs();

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

}  // namespace wpfuzz
