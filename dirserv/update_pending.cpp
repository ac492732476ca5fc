// Placeholder until the update intakes are built; that work deletes this file.
#include "dirserv/modes.h"
#include "dirserv/server.h"
#include "host/text_file.h"

namespace dirserv {

void takeInUpdates() { host::closeText(server().messageFile); }
void takeInAutoUpdates() { host::closeText(server().messageFile); }

}  // namespace dirserv
