#pragma once
// DIRSERV: started by the BBS once per message addressed to WP, with the path of
// the message file. Answers queries with a reply appended to the BBS's import
// file, or appends update records to fbb.wp. Prints nothing while it works.
// A run that ends with status 0 after reading the message deletes the message
// file; a failure and the configuration alarm leave it for the sysop.
//
// Exit status: 0 for every ordinary end; otherwise the failure rule's number.

namespace dirserv {

int runDirserv(int argc, char** argv);

}  // namespace dirserv
