// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// wp.sys files as a BBS leaves them, in either layout, from a seed: every
// record written whole, its texts followed by zeros or by the remains of
// older texts (printable, or any bytes), free records (empty callsign) in
// front or scattered, a few or most of them, and at times a partial last
// record, the start of one a crash cut short. Times are the BBS's (1990 on,
// or 0 for the later one), those of a machine without a clock (the first
// weeks of 1970), or of a wrong clock (any 32-bit time, past 2038 at 64 bits
// too). Callsigns are those of radio amateurs, with a share of odd ones
// (lower case, "/", "-", one or two characters, 8-bit bytes), or junk (any
// first byte, as a damaged file holds). Texts may hold hyphens, apostrophes,
// digits, dots and 8-bit letters.
#include <cstdint>
#include <random>
#include <string>

#include "formats/endian.h"
#include "formats/record_layout.h"
#include "formats/wp_record.h"

namespace bbsfiles {

enum class Stale { kZeros, kPrintable, kAnyBytes };
enum class Free { kNone, kInFront, kScattered, kAll };
enum class Times { kBbs, kNoClock, kWrongClock };
enum class Calls { kRadio, kOdd, kJunk };

struct Shape {
  const formats::RecordLayout* layout;
  size_t records;
  Stale stale;
  Free free;
  size_t partialBytes;  // of a record cut short at the end; 0 for none
  Times times = Times::kBbs;
  Calls calls = Calls::kRadio;
  bool oddTexts = false;
  int freePercent = 30;  // of the records, for Free::kScattered
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  size_t below(size_t n) { return static_cast<size_t>(rng_() % n); }
  bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }

  // A shape of one of the kinds a sysop's file may have: up to 10 records,
  // up to `most`, or whole at both widths (1 to 3 times 101 records of 194
  // bytes, 97 of 202; once only when `most` is less).
  Shape shape(size_t most = 310) {
    Shape s;
    s.layout = chance(50) ? &formats::kLayout194 : &formats::kLayout202;
    const size_t kind = below(10);
    const size_t whole = s.layout->name == 194 ? 101 : 97;
    s.records = kind < 4   ? 1 + below(10)
                : kind < 9 ? 11 + below(most - 10)
                           : whole * (most >= 3 * whole ? 1 + below(3) : 1);
    s.stale = static_cast<Stale>(below(3));
    s.free = chance(40) ? Free::kNone : chance(50) ? Free::kInFront : Free::kScattered;
    s.partialBytes = chance(25) ? 1 + below(s.layout->database.recordSize - 1) : 0;
    s.times = chance(60) ? Times::kBbs : chance(50) ? Times::kNoClock : Times::kWrongClock;
    s.calls = chance(70) ? Calls::kRadio : chance(50) ? Calls::kOdd : Calls::kJunk;
    s.oddTexts = chance(40);
    s.freePercent = chance(60) ? 30 : 50 + static_cast<int>(below(45));
    return s;
  }

  std::string file(const Shape& s) {
    std::string out;
    const size_t front = s.free == Free::kInFront ? below(s.records) : 0;
    for (size_t n = 0; n < s.records; ++n) {
      const bool isFree = s.free == Free::kAll || n < front || (s.free == Free::kScattered && chance(s.freePercent));
      out += record(s, isFree);
    }
    if (s.partialBytes > 0) out += record(s, chance(20)).substr(0, s.partialBytes);
    return out;
  }

  // One record. A free one is a station's record with its callsign cleared,
  // or all zeros.
  std::string record(const formats::RecordLayout& layout, Stale stale, bool isFree) {
    return record({&layout, 1, stale, Free::kNone, 0}, isFree);
  }

  std::string record(const Shape& s, bool isFree) {
    const formats::WpLayout& l = s.layout->database;
    const Stale stale = s.stale;
    std::string r(l.recordSize, '\0');
    if (isFree && stale == Stale::kZeros) return r;
    text(r, stale, l.callsignOffset, formats::kWpCallsignWidth, callsign(s.calls));
    text(r, stale, l.nameOffset, formats::kWpNameWidth, chance(15) ? "" : name(s.oddTexts));
    r[l.nameOffset + formats::kWpNameWidth + 1] = static_cast<char>(below(2));  // a flag, then a count
    r[l.nameOffset + formats::kWpNameWidth + 2] = static_cast<char>(below(200));
    time(r, l, l.timeOffset, s.times, false);
    time(r, l, l.laterTimeOffset, s.times, chance(30));
    const std::string home = homeBbs();
    text(r, stale, l.homeBbsOffset, formats::kWpHomeBbsWidth, home);
    text(r, stale, l.laterHomeBbsOffset, formats::kWpHomeBbsWidth, chance(60) ? home : homeBbs());
    const std::string zip = chance(20) ? "" : this->zip(s.oddTexts);
    text(r, stale, l.zipOffset, formats::kWpZipWidth, zip);
    text(r, stale, l.laterZipOffset, formats::kWpZipWidth, chance(60) ? zip : digits(below(10)));
    const std::string qth = chance(15) ? "" : place(s.oddTexts);
    text(r, stale, l.qthOffset, formats::kWpQthWidth, qth);
    text(r, stale, l.laterQthOffset, formats::kWpQthWidth, chance(60) ? qth : place(s.oddTexts));
    if (isFree) {
      r[l.callsignOffset] = '\0';
    }
    return r;
  }

 private:
  char letter() { return static_cast<char>('A' + below(26)); }
  char digit() { return static_cast<char>('0' + below(10)); }
  char eightBit() { return static_cast<char>(0xC0 + below(64)); }

  std::string callsign() {
    std::string c;
    c += letter();
    if (chance(70)) c += letter();
    c += digit();
    for (size_t n = 1 + below(3); n > 0; --n) c += letter();
    if (chance(10)) c += letter();
    return c.substr(0, 7);
  }
  std::string callsign(Calls calls) {
    std::string c = callsign();
    if (calls == Calls::kJunk) {
      c[0] = static_cast<char>(below(256));
    } else if (calls == Calls::kOdd && chance(40)) {
      switch (below(6)) {
        case 0: for (char& ch : c) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; break;
        case 1: c = c.substr(0, 4) + "/P"; break;
        case 2: c = c.substr(0, 4) + "-" + digit(); break;
        case 3: c = c.substr(0, 1 + below(2)); break;
        case 4: c[below(c.size())] = eightBit(); break;
        default: c = digits(3 + below(5)); break;
      }
    }
    return c.substr(0, 7);
  }
  std::string word(size_t n, bool capital) {
    std::string w;
    for (size_t i = 0; i < n; ++i) w += i == 0 && capital ? letter() : static_cast<char>('a' + below(26));
    return w;
  }
  // A word with, at times, a hyphen, an apostrophe, a dot, a digit or an 8-bit letter.
  std::string oddWord(size_t n) {
    std::string w = word(n, true);
    for (size_t k = 1 + below(2); k > 0; --k) {
      const char odd[] = {'-', '\'', '.', digit(), eightBit(), eightBit()};
      w[1 + below(w.size() - 1)] = odd[below(sizeof odd)];
    }
    return w;
  }
  std::string name(bool odd) {
    if (odd && chance(50)) return oddWord(2 + below(11));
    return word(2 + below(11), true);
  }
  std::string digits(size_t n) {
    std::string d;
    for (size_t i = 0; i < n; ++i) d += digit();
    return d;
  }
  std::string zip(bool odd) {
    if (odd && chance(50)) {
      switch (below(4)) {
        case 0: return "F-" + digits(5);
        case 1: return "CA.CA";
        case 2: return std::string(1, letter()) + letter() + digit() + " " + digit() + letter() + letter();
        default: return word(3, true) + "." + digit();
      }
    }
    return digits(1 + below(9));
  }
  std::string homeBbs() {
    if (chance(15)) return "";
    std::string h = callsign();
    if (chance(70)) h.append(".#").append(word(3, false)).append(".").append(word(2, false)).append(".EU");
    for (char& c : h) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    return h.substr(0, formats::kWpHomeBbsWidth);
  }
  std::string place(bool odd) {
    std::string p = odd && chance(50) ? oddWord(3 + below(9)) : word(3 + below(9), true);
    while (chance(40)) p.append(" ").append(odd && chance(50) ? oddWord(2 + below(8)) : word(2 + below(8), true));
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

  void time(std::string& r, const formats::WpLayout& l, size_t offset, Times times, bool zero) {
    int64_t t = 0;
    if (!zero) {
      switch (times) {
        // 1990-01-01 up to 2106: as the BBS's unsigned 32-bit times reach.
        case Times::kBbs: t = 631152000 + static_cast<int64_t>(rng_() % (4294967295u - 631152000u)); break;
        // The first four weeks of 1970.
        case Times::kNoClock: t = static_cast<int64_t>(rng_() % (28 * 86400)); break;
        // Any time of 32 bits, before 1970 too (a negative one).
        case Times::kWrongClock:
          t = chance(10) ? static_cast<int64_t>(static_cast<int32_t>(rng_())) : static_cast<int64_t>(rng_());
          break;
      }
    }
    unsigned char bytes[8];
    formats::encodeTime(bytes, l.timeWidth, t);
    r.replace(offset, l.timeWidth, reinterpret_cast<const char*>(bytes), l.timeWidth);
  }

  std::mt19937 rng_;
};

}  // namespace bbsfiles
