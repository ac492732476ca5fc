// An init.srv of any bytes. First with a message that asks for no mode, so
// that only the configuration is read: the run ends normally, or with 100 when
// the file ends before its 14th configuration line, and writes nothing. Then,
// when the configuration names this tree's import file (and only then, since
// a reply is written wherever line 14 points), with a query: the reply is
// whole and signed with the callsign line 1 gave, or the run stops by the
// failure rule, as a line 5 naming a missing folder makes it.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dirserv/server.h"
#include "fuzz/fuzz_support.h"
#include "host/path.h"

namespace {

// Whether a path the server would open names this tree's import file.
bool namesTheImportFile(const std::string& dosPath) {
  std::string hostPath = host::hostPath(dosPath);
  size_t slash = hostPath.rfind('/');
  std::string folder = slash == std::string::npos ? "." : hostPath.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  char real[PATH_MAX];
  char work[PATH_MAX];
  return name == wpfuzz::kImportFile && ::realpath(folder.c_str(), real) != nullptr &&
         ::realpath(wpfuzz::workFolder().c_str(), work) != nullptr && std::string(real) == work;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wpfuzz::InWorkFolder here;
  using namespace wpfuzz;
  layOutTree();
  static const std::string wpSys = readFile(kWpSys);
  static const std::string index = readFile(kIndex);

  restoreOutputs();
  writeFile("init.srv", std::string(reinterpret_cast<const char*>(data), size));
  writeFile(kMessage, "SP WP @ QX0BBS < Q1XYZ\r\nWP UPDATE and WP AUTO-UPDATE\r\nQ1AA\r\n");
  int status = runServer(kMessage);
  require(status == 0 || status == 100, "reading the configuration stopped with " + std::to_string(status));
  require(status == 0 || lastOperationOn("init.srv"), "a status 100 that is not init.srv's");
  require(readFile(kImportFile) == kEarlierImport && readFile(kUpdateFile) == kEarlierUpdates,
          "reading the configuration wrote a file");
  if (status != 0) return 0;

  const dirserv::ServerState& config = dirserv::server();
  require(config.bbsCallsign.find('.') == std::string::npos, "a BBS callsign with a dot: " + config.bbsCallsign);
  const std::string& wp = config.wpDirectory;
  // It ends in WP\, unless it was cut to 255 characters as every text is.
  require(wp.size() == 255 || (wp.size() >= 4 && wp.compare(wp.size() - 3, 3, "WP\\") == 0),
          "a WP folder not ending in WP\\: " + wp);
  require(wp.size() <= 255, "a WP folder of more than 255 characters");
  if (!namesTheImportFile(config.importFilePath)) return 0;
  const std::string callsign = config.bbsCallsign;

  writeFile(kMessage, "SP WP @ QX0BBS < Q1XYZ\r\nquery\r\nQ1AA\r\nQ1*\r\nQ1AB<\r\nQZ\r\n");
  status = runServer(kMessage);
  checkReply(kEarlierImport, readFile(kImportFile), status, callsign);
  require(readFile(kWpSys) == wpSys && readFile(kIndex) == index, "a query changed wp.sys or the index");
  return 0;
}
