#include "dirserv/update_fields.h"

#include <cstring>

#include "dirserv/index_search.h"
#include "dirserv/server.h"
#include "dirserv/wp_database.h"
#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/update_record.h"
#include "formats/wp_record.h"

namespace dirserv {

void putUpdateField(size_t offset, size_t width, std::string_view text) {
  formats::putFieldText(server().updateRecord.bytes + offset, width, text);
}

bool expandHomeBbs(std::string_view key) {
  ServerState& s = server();
  s.searchKey = key;
  exactSearch();
  if (!s.keyFound) return false;
  formats::WpRecord record = readWpRecord(s.currentEntry.recordNumber);
  const formats::RecordLayout& layout = recordLayout();
  std::memcpy(s.updateRecord.bytes + layout.update.homeBbsOffset, formats::wpHomeBbsField(layout.database, record),
              formats::kUpdHomeBbsWidth);
  return true;
}

void putUpdateTypeAndTime(char type, int32_t updateTime) {
  unsigned char* bytes = server().updateRecord.bytes;
  const formats::UpdateLayout& layout = recordLayout().update;
  bytes[layout.typeOffset] = static_cast<unsigned char>(type);
  formats::encodeTime(bytes + layout.timeOffset, layout.timeWidth, updateTime);
}

}  // namespace dirserv
