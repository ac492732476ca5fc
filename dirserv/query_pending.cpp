// Placeholder until the query mode is built; that work deletes this file.
#include "dirserv/index_search.h"
#include "dirserv/modes.h"
#include "dirserv/server.h"
#include "host/text_file.h"

namespace dirserv {

void composeReply() { host::closeText(server().messageFile); }
void rangeListing() { server().keyFound = false; }

}  // namespace dirserv
