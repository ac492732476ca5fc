// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// wp.sys files as a BBS leaves them, in either layout, from a seed: every
// record written whole, its texts followed by zeros or by the remains of
// older texts (printable, or any bytes), times of the BBS (1990 to 2106, or
// 0 for the later one), free records (empty callsign) in front or scattered,
// and at times a partial last record, the start of one a crash cut short.
#include <cstdint>
#include <random>
#include <string>

#include "formats/endian.h"
#include "formats/record_layout.h"
#include "formats/wp_record.h"

namespace bbsfiles {

enum class Stale { kZeros, kPrintable, kAnyBytes };
enum class Free { kNone, kInFront, kScattered, kAll };

struct Shape {
  const formats::RecordLayout* layout;
  size_t records;
  Stale stale;
  Free free;
  size_t partialBytes;  // of a record cut short at the end; 0 for none
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  size_t below(size_t n) { return static_cast<size_t>(rng_() % n); }
  bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }

  // A shape of one of the kinds a sysop's file may have.
  Shape shape() {
    Shape s;
    s.layout = chance(50) ? &formats::kLayout194 : &formats::kLayout202;
    const size_t kind = below(10);
    s.records = kind < 4 ? 1 + below(10) : kind < 9 ? 11 + below(300) : (s.layout->name == 194 ? 101 : 97) * (1 + below(3));
    s.stale = static_cast<Stale>(below(3));
    s.free = chance(40) ? Free::kNone : chance(50) ? Free::kInFront : Free::kScattered;
    s.partialBytes = chance(25) ? 1 + below(s.layout->database.recordSize - 1) : 0;
    return s;
  }

  std::string file(const Shape& s) {
    std::string out;
    const size_t front = s.free == Free::kInFront ? below(s.records) : 0;
    for (size_t n = 0; n < s.records; ++n) {
      const bool isFree = s.free == Free::kAll || n < front || (s.free == Free::kScattered && chance(30));
      out += record(*s.layout, s.stale, isFree);
    }
    if (s.partialBytes > 0) out += record(*s.layout, s.stale, chance(20)).substr(0, s.partialBytes);
    return out;
  }

  // One record. A free one is a station's record with its callsign cleared,
  // or all zeros.
  std::string record(const formats::RecordLayout& layout, Stale stale, bool isFree) {
    const formats::WpLayout& l = layout.database;
    std::string r(l.recordSize, '\0');
    if (isFree && stale == Stale::kZeros) return r;
    text(r, stale, l.callsignOffset, formats::kWpCallsignWidth, callsign());
    text(r, stale, l.nameOffset, formats::kWpNameWidth, chance(15) ? "" : word(2 + below(11), true));
    r[l.nameOffset + formats::kWpNameWidth + 1] = static_cast<char>(below(2));  // a flag, then a count
    r[l.nameOffset + formats::kWpNameWidth + 2] = static_cast<char>(below(200));
    time(r, l, l.timeOffset, false);
    time(r, l, l.laterTimeOffset, chance(30));
    const std::string home = homeBbs();
    text(r, stale, l.homeBbsOffset, formats::kWpHomeBbsWidth, home);
    text(r, stale, l.laterHomeBbsOffset, formats::kWpHomeBbsWidth, chance(60) ? home : homeBbs());
    const std::string zip = chance(20) ? "" : digits(1 + below(9));
    text(r, stale, l.zipOffset, formats::kWpZipWidth, zip);
    text(r, stale, l.laterZipOffset, formats::kWpZipWidth, chance(60) ? zip : digits(below(10)));
    const std::string qth = chance(15) ? "" : place();
    text(r, stale, l.qthOffset, formats::kWpQthWidth, qth);
    text(r, stale, l.laterQthOffset, formats::kWpQthWidth, chance(60) ? qth : place());
    if (isFree) {
      r[l.callsignOffset] = '\0';
    }
    return r;
  }

 private:
  char letter() { return static_cast<char>('A' + below(26)); }
  char digit() { return static_cast<char>('0' + below(10)); }

  std::string callsign() {
    std::string c;
    c += letter();
    if (chance(70)) c += letter();
    c += digit();
    for (size_t n = 1 + below(3); n > 0; --n) c += letter();
    if (chance(10)) c += letter();
    return c.substr(0, 7);
  }
  std::string word(size_t n, bool capital) {
    std::string w;
    for (size_t i = 0; i < n; ++i) w += i == 0 && capital ? letter() : static_cast<char>('a' + below(26));
    return w;
  }
  std::string digits(size_t n) {
    std::string d;
    for (size_t i = 0; i < n; ++i) d += digit();
    return d;
  }
  std::string homeBbs() {
    if (chance(15)) return "";
    std::string h = callsign();
    if (chance(70)) h.append(".#").append(word(3, false)).append(".").append(word(2, false)).append(".EU");
    for (char& c : h) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    return h.substr(0, formats::kWpHomeBbsWidth);
  }
  std::string place() {
    std::string p = word(3 + below(9), true);
    while (chance(40)) p.append(" ").append(word(2 + below(8), true));
    return p.substr(0, formats::kWpQthWidth);
  }

  // The text, a NUL when it is shorter than the field, then what lay there.
  void text(std::string& r, Stale stale, size_t offset, size_t width, const std::string& t) {
    for (size_t i = 0; i < width; ++i) {
      char c = '\0';
      if (i < t.size()) {
        c = t[i];
      } else if (i > t.size()) {
        c = stale == Stale::kZeros       ? '\0'
            : stale == Stale::kPrintable ? static_cast<char>(' ' + below(95))
                                         : static_cast<char>(below(256));
      }
      r[offset + i] = c;
    }
  }

  void time(std::string& r, const formats::WpLayout& l, size_t offset, bool zero) {
    // 1990-01-01 up to 2106: as the BBS's unsigned 32-bit times reach.
    const uint32_t t = zero ? 0 : 631152000u + static_cast<uint32_t>(rng_() % (4294967295u - 631152000u));
    unsigned char bytes[8];
    formats::encodeTime(bytes, l.timeWidth, static_cast<int64_t>(t));
    r.replace(offset, l.timeWidth, reinterpret_cast<const char*>(bytes), l.timeWidth);
  }

  std::mt19937 rng_;
};

}  // namespace bbsfiles
