#include "dirserv/reply.h"

#include "dirserv/import_file.h"
#include "dirserv/index_search.h"
#include "dirserv/listing_line.h"
#include "dirserv/modes.h"
#include "dirserv/query_reading.h"
#include "dirserv/server.h"

namespace dirserv {
namespace {

constexpr const char* kIdentification = "DIRSERV 1.7 - WP server for the BBS";

// Cuts searchKey before `marker` and tells whether it held one.
bool cutAtMarker(char marker) {
  std::string& key = server().searchKey;
  size_t at = key.find(marker);
  if (at == std::string::npos) return false;
  key.erase(at);
  return true;
}

}  // namespace

void answerKey(const std::string& key) {
  ServerState& s = server();
  s.listBefore = false;
  s.listAfter = false;
  s.searchKey = key;
  if (key.find_first_of("*<>") == std::string::npos) {
    exactSearch();
    if (s.keyFound) {
      writeListingLine();
    } else {
      writeReplyLine("*** " + s.searchKey + " not found.");
    }
    return;
  }
  // The markers are tried in this order, each on what the cuts before left:
  // "<" or ">" behind a "*", or ">" behind a "<", is cut away unseen.
  cutAtMarker('*');
  s.listBefore = cutAtMarker('<');
  s.listAfter = cutAtMarker('>');
  rangeListing();
  if (!s.keyFound) writeReplyLine("*** " + s.searchKey + "* not found.");
}

void composeReply() {
  ServerState& s = server();
  readQueryBody();
  takeSenderCallsign();
  takeSenderBbs();

  // The whole reply is made before the import file is touched: a search that
  // fails leaves no reply begun.
  s.reply.clear();
  writeReplyLine("SP " + s.senderCallsign + " @ " + s.senderBbs + " < " + s.bbsCallsign);
  writeReplyLine("WP Reply");
  writeReplyLine(kIdentification);
  for (const std::string& key : s.queryKeys) answerKey(key);
  writeReplyLine("[ From WP @ " + s.bbsCallsign + " ]");
  writeReplyLine("");
  writeReplyLine("/EX");
  appendReply();
}

}  // namespace dirserv
