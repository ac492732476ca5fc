// Placeholders until the modes are built; each file that builds a mode
// removes its function from here.
#include "dirserv/modes.h"
#include "dirserv/server.h"
#include "host/text_file.h"

namespace dirserv {

void composeReply() { host::closeText(server().messageFile); }
void takeInUpdates() { host::closeText(server().messageFile); }
void takeInAutoUpdates() { host::closeText(server().messageFile); }
void rangeListing() { server().keyFound = false; }

}  // namespace dirserv
