#include "host/console.h"
#include "host/process.h"
#include "ndxbuild/ndxbuild.h"

int main(int argc, char** argv) {
  host::prepareProcess();
  host::exitProcess(ndxbuild::runNdxbuild(argc, argv));
}
