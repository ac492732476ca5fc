#include "host/console.h"
#include "ndxbuild/ndxbuild.h"

int main(int argc, char** argv) { host::exitProcess(ndxbuild::runNdxbuild(argc, argv)); }
