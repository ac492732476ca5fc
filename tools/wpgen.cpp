// SPDX-License-Identifier: GPL-2.0-or-later
// wpgen: writes a wp.sys of N fictional stations for tests, benchmarks and the
// demo, in either record layout (--layout 194 or 202). The same --seed always
// gives the same bytes, and the first N records of a larger run are those of a
// run with --count N. Both layouts hold the same stations for the same seed:
// the 202-byte records differ only in where the fields lie, in the width of
// the times, and in what lies behind a field's NUL, which there is mostly the
// remains of older texts, as the 64-bit BBS leaves them.
//
// Implementation details: callsigns follow the on-air pattern (a weighted
// prefix, a digit, a 1-3 letter suffix) and are kept unique through a small
// open-addressing set, except for the deliberate ~2% repeats and the odd
// records (empty, lower case, first bytes ':' or 0x80+, a few of 7 characters).
// Home BBS calls all begin with Q, which is issued to no country, so they can
// never name a real station.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ascii.h"
#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/record_layout.h"
#include "formats/wp_record.h"
#include "host/console.h"
#include "host/file.h"
#include "tools/wpgen_tables.h"

namespace {

using formats::WpLayout;

constexpr int32_t kFirstTime = 631152000;   // 1990-01-01
constexpr int32_t kLastTime = 1893456000;   // 2030-01-01
constexpr uint64_t kMaxCount = 100000000;   // 19.4 GB (20.2 GB); record numbers stay far inside 32 bits
constexpr size_t kChunkRecords = 4096;

struct Rng {
  uint64_t state;
  uint64_t next() {  // splitmix64: fixed output on every platform
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(((next() >> 32) * n) >> 32); }
  bool chance(uint32_t perTenThousand) { return below(10000) < perTenThousand; }
  char letter() { return static_cast<char>('A' + below(26)); }
  char digit() { return static_cast<char>('0' + below(10)); }
};

std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '|') {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

template <class T>
const T& pick(Rng& rng, const std::vector<T>& v) {
  return v[rng.below(static_cast<uint32_t>(v.size()))];
}

// Fresh callsigns are unique by construction: each prefix (with its second
// letter) and suffix length has a counter, and the counter's value is spread
// over the digit-and-suffix space by a fixed permutation x -> (m*x + k) mod S,
// with m prime to S. No two counter values give the same call, and no table of
// the calls made so far is needed.
constexpr size_t kMaxSuffix = 4;

uint64_t suffixSpace(size_t letters) {  // a digit, then `letters` letters
  uint64_t s = 10;
  for (size_t i = 0; i < letters; ++i) s *= 26;
  return s;
}

struct Permutation {
  uint64_t multiplier;
  uint64_t offset;
};

Permutation makePermutation(Rng& rng, uint64_t space) {
  // space is 10 * 26^n, so m is prime to it when 2, 5 and 13 do not divide m.
  uint64_t m;
  do {
    m = 1 + rng.next() % (space - 1);
  } while (m % 2 == 0 || m % 5 == 0 || m % 13 == 0);
  return {m, rng.next() % space};
}

struct Bbs {
  std::string call;
  std::string address;  // CALL.#REGION.CTY.CONTINENT
  size_t country;
};

struct Tables {
  std::vector<std::vector<std::string_view>> regions, towns;
  std::vector<std::vector<size_t>> bbsOfCountry;
  std::vector<uint8_t> prefixBySlot;  // one slot per mille of weight
  std::vector<std::vector<std::string_view>> names;  // by name group
  std::vector<Bbs> bbs;
  std::vector<Permutation> permutations;  // by prefix and suffix length
};

Tables makeTables(Rng& rng) {
  Tables t;
  const wpgen::Country* c = wpgen::countries();
  std::vector<int> countryWeight(wpgen::countryCount(), 0);
  for (size_t p = 0; p < wpgen::prefixCount(); ++p) {
    const wpgen::Prefix& pre = wpgen::prefixes()[p];
    t.prefixBySlot.insert(t.prefixBySlot.end(), static_cast<size_t>(pre.weight), static_cast<uint8_t>(p));
    countryWeight[static_cast<size_t>(pre.country)] += pre.weight;
  }
  for (size_t p = 0; p < wpgen::prefixCount(); ++p) {
    for (size_t n = 1; n <= kMaxSuffix; ++n) t.permutations.push_back(makePermutation(rng, suffixSpace(n)));
  }
  for (size_t g = 0; g < wpgen::nameGroupCount(); ++g) t.names.push_back(split(wpgen::firstNames()[g]));
  t.bbsOfCountry.resize(wpgen::countryCount());
  for (size_t i = 0; i < wpgen::countryCount(); ++i) {
    t.regions.push_back(split(c[i].regions));
    t.towns.push_back(split(c[i].towns));
    int count = 1 + countryWeight[i] / 40;
    for (int k = 0; k < count; ++k) {
      Bbs b;
      bool taken = true;
      while (taken) {
        b.call = {'Q', rng.letter(), rng.digit(), rng.letter(), rng.letter()};
        if (rng.chance(6000)) b.call += rng.letter();
        taken = false;
        for (const Bbs& other : t.bbs) taken = taken || other.call == b.call;
      }
      b.address = b.call + "." + std::string(pick(rng, t.regions[i])) + "." + c[i].code + "." + c[i].continent;
      b.country = i;
      t.bbsOfCountry[i].push_back(t.bbs.size());
      t.bbs.push_back(b);
    }
  }
  return t;
}

// Calls handed out so far, for each prefix, second letter and suffix length.
using CallCounters = std::vector<uint64_t>;

size_t counterIndex(size_t prefix, size_t second, size_t letters) {
  return (prefix * 26 + second) * kMaxSuffix + (letters - 1);
}

std::string freshCallsign(Rng& rng, const Tables& t, CallCounters& counters, size_t& country) {
  size_t p = t.prefixBySlot[rng.below(static_cast<uint32_t>(t.prefixBySlot.size()))];
  const wpgen::Prefix& pre = wpgen::prefixes()[p];
  country = static_cast<size_t>(pre.country);
  std::string call = pre.head;
  size_t second = 0;
  if (pre.secondLow != 0) {
    second = rng.below(static_cast<uint32_t>(pre.secondHigh - pre.secondLow) + 1);
    call += static_cast<char>(pre.secondLow + static_cast<char>(second));
  }
  uint32_t r = rng.below(1000);
  size_t letters = r < 30 ? 1 : r < 330 ? 2 : 3;
  // A few full 7-byte fields, whose index key keeps only six of them.
  if (call.size() == 2 && rng.chance(30)) letters = 4;
  // A crowded suffix length spills into the next: short calls run out first, as on the air.
  while (letters < kMaxSuffix && counters[counterIndex(p, second, letters)] >= suffixSpace(letters)) ++letters;
  uint64_t space = suffixSpace(letters);
  uint64_t& used = counters[counterIndex(p, second, letters)];
  const Permutation& perm = t.permutations[p * kMaxSuffix + letters - 1];
  uint64_t v = (perm.multiplier * (used % space) + perm.offset) % space;  // wraps only once all are used
  ++used;
  call += static_cast<char>('0' + v % 10);
  v /= 10;
  for (size_t i = 0; i < letters; ++i, v /= 26) call += static_cast<char>('A' + v % 26);
  return call;
}

std::string zipText(Rng& rng, wpgen::ZipShape shape) {
  using wpgen::ZipShape;
  std::string z;
  auto digits = [&](int n) {
    for (int i = 0; i < n; ++i) z += rng.digit();
  };
  auto letters = [&](int n) {
    for (int i = 0; i < n; ++i) z += rng.letter();
  };
  switch (shape) {
    case ZipShape::kDigits4: digits(4); break;
    case ZipShape::kDigits5: digits(5); break;
    case ZipShape::kDigits6: digits(6); break;
    case ZipShape::kOutwardInward: letters(2); digits(2); z += ' '; digits(1); letters(2); break;
    case ZipShape::kDashed7: digits(3); z += '-'; digits(4); break;
    case ZipShape::kLetterDigit: letters(1); digits(1); letters(1); z += ' '; digits(1); letters(1); digits(1); break;
    case ZipShape::kDigits4Letters: digits(4); z += ' '; letters(2); break;
    case ZipShape::kSplit5: digits(3); z += ' '; digits(2); break;
    case ZipShape::kLetter4Letters: letters(1); digits(4); letters(3); break;
    case ZipShape::kDashed8: digits(5); z += '-'; digits(3); break;
  }
  return z;
}

// Writes the text; now and then over the remains of a longer, older text, as
// the BBS leaves them behind the NUL.
void putText(Rng& rng, unsigned char* field, size_t width, std::string_view text) {
  if (text.size() + 2 < width && rng.chance(100)) {
    std::string older(text);
    while (older.size() < width) older += static_cast<char>('a' + rng.below(26));
    formats::putFieldText(field, width, older);
  }
  formats::putFieldText(field, width, text);
}

// Fills what follows the first NUL of a field with letters, most of the time:
// the 64-bit BBS leaves such remains behind almost every text.
void leaveRemains(Rng& stale, unsigned char* field, size_t width) {
  const void* nul = std::memchr(field, 0, width);
  if (nul == nullptr || !stale.chance(7000)) return;
  for (size_t i = static_cast<size_t>(static_cast<const unsigned char*>(nul) - field) + 1; i < width; ++i) {
    field[i] = static_cast<unsigned char>('a' + stale.below(26));
  }
}

struct Generator {
  Rng rng;
  Rng stale;  // the 202-byte layout's remains, apart so that both layouts hold the same stations
  Tables tables;
  CallCounters counters;
  std::vector<std::string> calls;  // every record's callsign, for repeats
  size_t nextOwnBbs = 0;           // home BBSes not yet given their own record

  Generator(uint64_t seed, uint64_t count) : rng{seed}, stale{~seed}, tables(makeTables(rng)), counters(wpgen::prefixCount() * 26 * kMaxSuffix, 0) {
    calls.reserve(static_cast<size_t>(count));
  }

  std::string callsign(size_t& country) {
    country = rng.below(static_cast<uint32_t>(wpgen::countryCount()));
    uint32_t r = rng.below(10000);
    if (r < 200 && !calls.empty()) return calls[rng.below(static_cast<uint32_t>(calls.size()))];  // a repeat
    if (r < 215) return std::string();                                                          // empty
    std::string call = freshCallsign(rng, tables, counters, country);
    if (r < 240) {
      for (char& ch : call) ch = formats::asciiLower(ch);
    } else if (r < 248) {
      call[0] = ':';
    } else if (r < 256) {
      call[0] = static_cast<char>(0x80 + rng.below(128));
    }
    return call;
  }

  // The BBS's later copies of time, home BBS, zip and QTH (which neither
  // program reads) mostly repeat the fields, now and then they hold a pending change.
  void station(unsigned char* rec, const WpLayout& l) {
    std::memset(rec, 0, l.recordSize);
    size_t country = 0;
    std::string call;
    const Bbs* home = nullptr;
    if (nextOwnBbs < tables.bbs.size() && rng.chance(100)) {
      const Bbs& b = tables.bbs[nextOwnBbs++];
      call = b.call;
      country = b.country;
      home = &b;
    } else {
      call = callsign(country);
      const std::vector<size_t>& local = tables.bbsOfCountry[country];
      home = rng.chance(9000) ? &tables.bbs[pick(rng, local)] : &pick(rng, tables.bbs);
    }
    calls.push_back(call);
    const wpgen::Country& c = wpgen::countries()[country];
    std::memcpy(rec + l.callsignOffset, call.data(), call.size());
    if (!rng.chance(200)) putText(rng, rec + l.nameOffset, formats::kWpNameWidth, pick(rng, tables.names[static_cast<size_t>(c.names)]));
    int32_t time = kFirstTime + static_cast<int32_t>(rng.below(static_cast<uint32_t>(kLastTime - kFirstTime)));
    formats::encodeTime(rec + l.timeOffset, l.timeWidth, time);
    if (!rng.chance(150)) putText(rng, rec + l.homeBbsOffset, formats::kWpHomeBbsWidth, home->address);
    if (!rng.chance(400)) putText(rng, rec + l.zipOffset, formats::kWpZipWidth, zipText(rng, c.zip));
    if (!rng.chance(300)) putText(rng, rec + l.qthOffset, formats::kWpQthWidth, pick(rng, tables.towns[country]));

    std::memcpy(rec + l.laterTimeOffset, rec + l.timeOffset, l.timeWidth);
    std::memcpy(rec + l.laterHomeBbsOffset, rec + l.homeBbsOffset, formats::kWpHomeBbsWidth);
    std::memcpy(rec + l.laterZipOffset, rec + l.zipOffset, formats::kWpZipWidth);
    std::memcpy(rec + l.laterQthOffset, rec + l.qthOffset, formats::kWpQthWidth);
    if (rng.chance(300)) {  // a pending change: a move to another town
      formats::encodeTime(rec + l.laterTimeOffset, l.timeWidth, time + static_cast<int32_t>(rng.below(86400 * 30)));
      formats::putFieldText(rec + l.laterZipOffset, formats::kWpZipWidth, zipText(rng, c.zip));
      formats::putFieldText(rec + l.laterQthOffset, formats::kWpQthWidth, pick(rng, tables.towns[country]));
    }
    if (l.recordSize == formats::kLayout202.database.recordSize) addRemains(rec, l);
  }

  // The bytes of the 202-byte layout that the 194-byte one lacks or keeps zero.
  void addRemains(unsigned char* rec, const WpLayout& l) {
    leaveRemains(stale, rec + l.callsignOffset, formats::kWpCallsignWidth);
    leaveRemains(stale, rec + l.nameOffset, formats::kWpNameWidth);
    for (size_t at : {l.homeBbsOffset, l.laterHomeBbsOffset}) leaveRemains(stale, rec + at, formats::kWpHomeBbsWidth);
    for (size_t at : {l.zipOffset, l.laterZipOffset}) leaveRemains(stale, rec + at, formats::kWpZipWidth);
    for (size_t at : {l.qthOffset, l.laterQthOffset}) leaveRemains(stale, rec + at, formats::kWpQthWidth);
    rec[21] = static_cast<unsigned char>(stale.below(4));  // the BBS's flag and 16-bit count, which no program reads
    rec[22] = static_cast<unsigned char>(stale.below(200));
  }
};

bool parseNumber(const char* text, uint64_t& value) {
  const char* end = text + std::strlen(text);
  auto [p, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && p == end && p != text;
}

int usage() {
  host::consoleErr("usage: wpgen --count N [--seed S] [--layout 194|202] OUT\n"
                   "  writes a wp.sys of N fictional stations to OUT, in records of 194 bytes\n"
                   "  (32-bit times, the default) or 202 (64-bit times); the same seed\n"
                   "  (default 1) always gives the same file, and the same stations in both layouts\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t count = 0, seed = 1, layoutName = 194;
  bool haveCount = false;
  const char* out = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if ((a == "--count" || a == "--seed" || a == "--layout") && i + 1 < argc) {
      uint64_t& target = a == "--count" ? count : a == "--seed" ? seed : layoutName;
      if (!parseNumber(argv[++i], target)) return usage();
      if (a == "--count") haveCount = true;
    } else if (!a.empty() && a[0] != '-' && out == nullptr) {
      out = argv[i];
    } else {
      return usage();
    }
  }
  const formats::RecordLayout* layout = formats::layoutNamed(static_cast<int>(layoutName));
  if (!haveCount || out == nullptr || layout == nullptr || layoutName > 1000) return usage();
  const WpLayout& l = layout->database;
  if (count > kMaxCount) {
    host::consoleErr(host::format("wpgen: at most %llu records\n", static_cast<unsigned long long>(kMaxCount)));
    return 2;
  }

  host::File file;
  if (int err = host::createHostFile(file, out)) {
    host::consoleErr(host::format("wpgen: cannot create %s (DOS error %d)\n", out, err));
    return 1;
  }
  Generator gen(seed, count);
  std::vector<unsigned char> chunk(kChunkRecords * l.recordSize);
  for (uint64_t done = 0; done < count;) {
    size_t n = static_cast<size_t>(count - done < kChunkRecords ? count - done : kChunkRecords);
    for (size_t i = 0; i < n; ++i) gen.station(chunk.data() + i * l.recordSize, l);
    if (int err = host::writeNext(file, chunk.data(), n * l.recordSize)) {
      host::consoleErr(host::format("wpgen: cannot write %s (DOS error %d)\n", out, err));
      host::closeFile(file);
      return 1;
    }
    done += n;
  }
  if (int err = host::closeFile(file)) {
    host::consoleErr(host::format("wpgen: cannot close %s (DOS error %d)\n", out, err));
    return 1;
  }
  return 0;
}
