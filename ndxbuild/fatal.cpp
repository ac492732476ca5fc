#include "ndxbuild/fatal.h"

#include <new>

#include "host/console.h"
#include "ndxbuild/block_store.h"
#include "ndxbuild/transfer.h"

namespace ndxbuild {
namespace {

[[noreturn]] void finish() {
  discardOutput();
  host::exitProcess(0);
}

}  // namespace

void failOutOfMemory() {
  host::consoleOut("\n\nOut of memory\n\n");
  end();
  finish();
}

void failBlockLoad() {
  end();
  host::consoleOut("Unable to load block\n");
  finish();
}

void failFileAccess() {
  end();
  host::consoleOut("Failure opening or accessing file\n");
  finish();
}

void installOutOfMemoryHandler() {
  std::set_new_handler([] { failOutOfMemory(); });
}

}  // namespace ndxbuild
