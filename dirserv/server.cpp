#include "dirserv/server.h"

namespace dirserv {
namespace {
ServerState* state = new ServerState;  // never freed: the process ends with it
}  // namespace

ServerState& server() { return *state; }

void resetServer() {
  delete state;
  state = new ServerState;
}

std::string wpSysPath() { return shortText(state->wpDirectory + "wp.sys"); }
std::string indexPath() { return shortText(state->wpDirectory + "wp_sys.ndx"); }
std::string updateFilePath() { return shortText(state->wpDirectory + "fbb.wp"); }

}  // namespace dirserv
