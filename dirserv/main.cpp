// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/dirserv.h"
#include "host/console.h"
#include "host/process.h"

int main(int argc, char** argv) {
  host::prepareProcess();
  host::exitProcess(dirserv::runDirserv(argc, argv));
}
