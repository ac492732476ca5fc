// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The WP files' bytes as the tests lay them out, in one place for every test:
// wp.sys records built field by field in either layout, wp_sys.ndx entries,
// the fields of fbb.wp records read back, and DOS-style paths to a test's
// folders. The offsets come from formats/record_layout.h; everything else
// (the index's key padding, the little-endian numbers) is written out here,
// so that a test checks the programs against the file layouts, not against
// their own encoders.
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/endian.h"
#include "formats/record_layout.h"
#include "formats/update_record.h"
#include "formats/wp_record.h"

namespace wpbytes {

inline std::string le32(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  std::string s(4, '\0');
  for (size_t i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Writes the text into the field and, when it is shorter, one NUL after it.
inline void putText(std::string& record, size_t offset, size_t width, std::string_view text) {
  const size_t n = text.size() < width ? text.size() : width;
  record.replace(offset, n, text.substr(0, n));
  if (n < width) record[offset + n] = '\0';
}

// The fields of one wp.sys record that the programs read.
struct Station {
  std::string callsign;
  std::string homeBbs;
  std::string name;
  std::string zip;
  std::string qth;
  int32_t recordTime = 803219640;  // 1995-06-15 12:34
};

// A station's record. The 194-byte one is zero behind every text; the 202-byte
// one holds the remains of older texts there and in every byte no field takes,
// as the 64-bit BBS leaves them.
inline std::string wpSysRecord(const Station& st, const formats::WpLayout& l = formats::kLayout194.database) {
  std::string r(l.recordSize, '\0');
  if (l.timeWidth == 8) {
    for (size_t i = 0; i < l.recordSize; ++i) r[i] = "old qth "[i % 8];
  }
  unsigned char time[8];
  formats::encodeTime(time, l.timeWidth, st.recordTime);
  putText(r, l.callsignOffset, formats::kWpCallsignWidth, st.callsign);
  putText(r, l.nameOffset, formats::kWpNameWidth, st.name);
  r.replace(l.timeOffset, l.timeWidth, reinterpret_cast<const char*>(time), l.timeWidth);
  // The BBS's later copy of the time, which no program reads: a time too, as
  // the layout choice expects one there.
  if (l.timeWidth == 8) r.replace(l.laterTimeOffset, l.timeWidth, reinterpret_cast<const char*>(time), l.timeWidth);
  putText(r, l.homeBbsOffset, formats::kWpHomeBbsWidth, st.homeBbs);
  putText(r, l.zipOffset, formats::kWpZipWidth, st.zip);
  putText(r, l.qthOffset, formats::kWpQthWidth, st.qth);
  return r;
}

inline std::string wpSysBytes(const std::vector<Station>& stations,
                              const formats::WpLayout& l = formats::kLayout194.database) {
  std::string out;
  for (const Station& st : stations) out += wpSysRecord(st, l);
  return out;
}

// A record of which only the callsign counts: the 7-byte field as given
// (short ones NUL padded), the rest the remains of older texts, which hold
// blanks, so that no callsign seems to lie among them when the records are
// read at another width.
inline std::string callsignRecord(const std::string& callsignField, size_t recordSize = 194) {
  std::string r(recordSize, '\0');
  for (size_t i = 7; i < recordSize; ++i) r[i] = "old qth "[i % 8];
  r.replace(0, callsignField.size() < 7 ? callsignField.size() : 7, callsignField.substr(0, 7));
  return r;
}

inline std::string callsignDatabase(const std::vector<std::string>& callsigns, size_t recordSize = 194) {
  std::string db;
  for (const std::string& c : callsigns) db += callsignRecord(c, recordSize);
  return db;
}

// A home BBS field as wp.sys holds it: the text, a NUL, then bytes that only
// a whole-field copy carries along.
inline std::string homeBbsField(const std::string& text, char filler = '~') {
  std::string field = text;
  if (field.size() < formats::kWpHomeBbsWidth) field.push_back('\0');
  field.resize(formats::kWpHomeBbsWidth, filler);
  return field;
}

// wp.sys of which only the home BBS fields count: one record per field given
// (a whole field as homeBbsField makes it; a shorter text has filler behind
// it), every other byte `filler`, so that a copy that takes more or other
// than the field shows.
inline std::string homeBbsDatabase(const std::vector<std::string>& fields,
                                   const formats::WpLayout& l = formats::kLayout194.database, char filler = 'r') {
  std::string db;
  for (const std::string& field : fields) {
    std::string r(l.recordSize, filler);
    r.replace(l.homeBbsOffset, field.size() < formats::kWpHomeBbsWidth ? field.size() : formats::kWpHomeBbsWidth,
              field.substr(0, formats::kWpHomeBbsWidth));
    db += r;
  }
  return db;
}

// A record's bytes as the programs hold a record read from wp.sys.
inline formats::WpRecord asWpRecord(const std::string& bytes) {
  formats::WpRecord r = {};
  std::memcpy(r.bytes, bytes.data(), bytes.size() < sizeof r.bytes ? bytes.size() : sizeof r.bytes);
  return r;
}

struct IndexKey {
  std::string key;  // at most 6 bytes; zero-filled after
  int32_t recordNumber;
};

inline std::string indexBytes(const std::vector<IndexKey>& entries) {
  std::string out;
  for (const IndexKey& e : entries) out += (e.key + std::string(6, '\0')).substr(0, 6) + le32(e.recordNumber);
  return out;
}

// The index of stations listed in key order: one entry each, record i for
// entry i.
inline std::string indexOf(const std::vector<Station>& stations) {
  std::vector<IndexKey> entries;
  for (size_t i = 0; i < stations.size(); ++i) entries.push_back({stations[i].callsign.substr(0, 6), int32_t(i)});
  return indexBytes(entries);
}

// A field's text up to its first NUL.
inline std::string textAt(const std::string& record, size_t offset, size_t width) {
  std::string field = record.substr(offset, width);
  return field.substr(0, field.find('\0'));
}

// One fbb.wp record as a reader up to each first NUL sees it, and whether the
// BBS's 16-bit flag word is zero.
struct UpdateFields {
  int64_t updateTime = 0;
  char updateType = 0;
  std::string callsign, homeBbs, zip, name, qth;
  bool flagZero = true;
  bool operator==(const UpdateFields&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const UpdateFields& f) {
  return os << "{" << f.updateTime << " '" << f.updateType << "' call=\"" << f.callsign << "\" home=\"" << f.homeBbs
            << "\" zip=\"" << f.zip << "\" name=\"" << f.name << "\" qth=\"" << f.qth << "\""
            << (f.flagZero ? "" : " flag not zero") << "}";
}

inline UpdateFields updateFieldsOf(const std::string& record,
                                   const formats::UpdateLayout& l = formats::kLayout194.update) {
  using namespace formats;
  UpdateFields f;
  f.updateTime = decodeTime(reinterpret_cast<const unsigned char*>(record.data()) + l.timeOffset, l.timeWidth);
  f.updateType = record[l.typeOffset];
  f.callsign = textAt(record, l.callsignOffset, kWpCallsignWidth);
  f.homeBbs = textAt(record, l.homeBbsOffset, kWpHomeBbsWidth);
  f.zip = textAt(record, l.zipOffset, kWpZipWidth);
  f.name = textAt(record, l.nameOffset, kWpNameWidth);
  f.qth = textAt(record, l.qthOffset, kWpQthWidth);
  f.flagZero = record[l.zerosOffset] == 0 && record[l.zerosOffset + 1] == 0;
  return f;
}

// Every record of an fbb.wp; bytes past the last whole record are left out.
inline std::vector<UpdateFields> updateFileFields(const std::string& file,
                                                  const formats::UpdateLayout& l = formats::kLayout194.update) {
  std::vector<UpdateFields> out;
  for (size_t at = 0; at + l.recordSize <= file.size(); at += l.recordSize) {
    out.push_back(updateFieldsOf(file.substr(at, l.recordSize), l));
  }
  return out;
}

// A host folder's path as init.srv spells it: a drive and backslashes (a
// Windows host path has its drive already).
inline std::string dosPath(const std::string& hostPath) {
  std::string p = hostPath.size() > 1 && hostPath[1] == ':' ? hostPath : "C:" + hostPath;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
}

}  // namespace wpbytes
