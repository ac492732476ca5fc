#include "dirserv/dirserv.h"
#include "host/console.h"

int main(int argc, char** argv) { host::exitProcess(dirserv::runDirserv(argc, argv)); }
