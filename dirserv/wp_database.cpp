#include "dirserv/wp_database.h"

#include <string>

#include "dirserv/failure.h"
#include "dirserv/server.h"
#include "host/dos_error.h"
#include "host/file.h"

namespace dirserv {

formats::WpRecord readWpRecord(int32_t recordNumber) {
  std::string path = wpSysPath();
  host::File file;
  check(host::openFile(file, path, host::Access::kReadWrite), path);
  formats::WpRecord record;
  size_t got = 0;
  if (recordNumber < 0) stopOnFailure(host::kReadFault, path);
  check(host::readAt(file, int64_t{recordNumber} * int64_t{formats::kWpRecordSize}, record.bytes,
                     formats::kWpRecordSize, got),
        path);
  if (got != formats::kWpRecordSize) stopOnFailure(host::kReadFault, path);
  check(host::closeFile(file), path);
  return record;
}

}  // namespace dirserv
