// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/field/filter_set.h"

#include <cstring>
#include <utility>

#include "dirserv/field/filter_lanes.h"

namespace dirserv {
namespace {

using lanes::Lanes;

// The slots of `w` that the record at `record` passes.
template <size_t Chunks>
[[gnu::always_inline]] inline uint64_t windowPasses(const FilterSet::Window& w, const unsigned char* record) {
  // The record must hold 16 * Chunks + 1 bytes from w.offset on, since the second load of each
  // chunk starts one byte later. containsFilter gives no filter when that many do not fit.
  const unsigned char* field = record + w.offset;
  Lanes a[Chunks];
  Lanes b[Chunks];
  for (size_t c = 0; c < Chunks; ++c) {
    a[c] = lanes::foldedAt(field + 16 * c);
    // Lane i of `a` holds field byte i and lane i of `b` byte i + 1, so a pair is found where both
    // compares hold in the same lane. A pair that straddles two chunks is found too: bytes 15 and
    // 16 meet in lane 15 of the first chunk.
    b[c] = lanes::foldedAt(field + 16 * c + 1);
  }
  uint64_t bits = 0;
  for (const FilterSet::Text& t : w.texts) {
    // Matches gather over all the chunks of one text and are asked for once at the end; they start
    // afresh for each text, as each has its own slot.
    Lanes acc = lanes::none();
    for (size_t c = 0; c < Chunks; ++c) {
      if (t.pair) {
        lanes::addPair(acc, a[c], b[c], t.first, t.second);
      } else {
        lanes::addEqual(acc, a[c], t.first);
      }
    }
    // Slots from 63 on set the same bit, so bit 63 says only that at least one of them passed.
    bits |= lanes::anySet(acc) ? slotBit(t.slot) : 0;
  }
  return bits;
}

// A start test of the set as the sifts below keep it, out of the set.
struct StartTest {
  size_t offset = 0;
  uint64_t mask = 0, value = 0, bit = 0;
};
// REQUIRES: the set has at least `count` starts and `start` has room for them.
void loadStarts(const FilterSet& set, size_t count, StartTest* start) {
  for (size_t i = 0; i < count; ++i) {
    const FilterSet::Start& s = set.starts[i];
    start[i] = {s.filter.offset, s.filter.startMask, s.filter.startValue, slotBit(s.slot)};
  }
}

// The common set of searches: each field searched at most once, so each
// window (of C0, C1, C2 chunks, 0 for none) looks for one pair, and at most
// two starts are compared. What is looked for is copied out of the set
// before the loop, so that it stays in registers: the loop's stores could
// otherwise change it, for all the compiler knows.
template <size_t C0, size_t C1, size_t C2, size_t Starts>
size_t siftSingles(const FilterSet& set, const unsigned char* records, size_t count, size_t size, uint32_t* out,
                   uint64_t* passed) {
  struct Look {
    size_t offset = 0;
    Lanes first, second;
    uint64_t bit = 0;
  } look[3];
  // The windows are in order of size from makeFilterSet, so look[i] belongs to the i-th chunk
  // count of the template. Entries past the last window stay at zero and are not read, as their
  // chunk count is 0.
  for (size_t i = 0; i < 3 && i < set.windows.size(); ++i) {
    const FilterSet::Window& w = set.windows[i];
    look[i].offset = w.offset;
    // Adding one byte to a zero vector puts it in all 16 lanes. texts[0] exists because sift comes
    // here only when each window has exactly one text, a pair.
    look[i].first.v = lanes::Bytes16{} + w.texts[0].first;
    look[i].second.v = lanes::Bytes16{} + w.texts[0].second;
    look[i].bit = slotBit(w.texts[0].slot);
  }
  StartTest start[2];
  loadStarts(set, Starts, start);
  size_t n = 0;
  for (size_t r = 0; r < count; ++r, records += size) {
    uint64_t bits = 0;
    Lanes acc;
    if constexpr (C0 != 0) {
      acc = lanes::none();
      lanes::addPairs<C0>(acc, records + look[0].offset, look[0].first, look[0].second);
      bits |= lanes::anySet(acc) ? look[0].bit : 0;
    }
    if constexpr (C1 != 0) {
      acc = lanes::none();
      lanes::addPairs<C1>(acc, records + look[1].offset, look[1].first, look[1].second);
      bits |= lanes::anySet(acc) ? look[1].bit : 0;
    }
    if constexpr (C2 != 0) {
      acc = lanes::none();
      lanes::addPairs<C2>(acc, records + look[2].offset, look[2].first, look[2].second);
      bits |= lanes::anySet(acc) ? look[2].bit : 0;
    }
    for (size_t i = 0; i < Starts; ++i) {
      bits |= lanes::startPasses(records + start[i].offset, start[i].mask, start[i].value) ? start[i].bit : 0;
    }
    // Written for every record without a branch, while `n` moves on only for one that passed. If
    // record 0 fails and record 1 passes, out[0] is first 0, then overwritten with 1, and n ends
    // as 1. As n never exceeds r, the writes stay within `count` entries; what lies past the
    // returned count is left over.
    out[n] = static_cast<uint32_t>(r);
    passed[n] = bits;
    n += bits != 0 ? size_t{1} : size_t{0};
  }
  return n;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define WP_WIDE_SIFT 1
// siftSingles with 32-byte compares where the processor has them (AVX2): a
// window of 32 bytes is one compare instead of two, one of 48 two instead of
// three. Chosen at run time, so the programs still run on any x86.
typedef unsigned char Bytes32 __attribute__((vector_size(32)));

// The caller must know that the processor has AVX2, as the whole function is built for it. Its
// answers must stay the same as those of siftSingles, so a change to either one's tests belongs in
// both.
template <size_t C0, size_t C1, size_t C2, size_t Starts>
__attribute__((target("avx2"))) size_t siftSinglesWide(const FilterSet& set, const unsigned char* records,
                                                       size_t count, size_t size, uint32_t* out, uint64_t* passed) {
  struct Look {
    size_t offset = 0;
    Bytes32 first, second;
    uint64_t bit = 0;
  } look[3];
  for (size_t i = 0; i < 3 && i < set.windows.size(); ++i) {
    const FilterSet::Window& w = set.windows[i];
    look[i].offset = w.offset;
    look[i].first = Bytes32{} + w.texts[0].first;
    look[i].second = Bytes32{} + w.texts[0].second;
    look[i].bit = slotBit(w.texts[0].slot);
  }
  StartTest start[2];
  loadStarts(set, Starts, start);
  typedef char Chars32 __attribute__((vector_size(32)));
  typedef char Chars16 __attribute__((vector_size(16)));
  size_t n = 0;
  for (size_t r = 0; r < count; ++r, records += size) {
    uint64_t bits = 0;
    const size_t chunks[3] = {C0, C1, C2};
    for (size_t w = 0; w < 3; ++w) {
      // The chunk counts are template constants, so the choices made on them in this loop can be
      // settled when compiling.
      if (chunks[w] == 0) continue;
      const unsigned char* field = records + look[w].offset;
      int any = 0;
      size_t c = 0;
      // Two chunks go in one 32-byte compare and an odd one is left to the 16-byte compare below.
      // For 3 chunks, c becomes 2 and the last one is read at field + 32; for 2 nothing is left;
      // for 1 this step is skipped and c stays 0.
      if (chunks[w] >= 2) {
        Bytes32 a, b;
        std::memcpy(&a, field, 32);
        std::memcpy(&b, field + 1, 32);
        a |= 0x20;
        b |= 0x20;
        // A lane stays set only where the first byte stands at that place and the second right
        // after it. For a pair at field bytes 3 and 4, a[3] and b[3] both match. The mask then has
        // one bit for each lane, so nonzero means found.
        Bytes32 m = (Bytes32)(a == look[w].first) & (Bytes32)(b == look[w].second);
        any |= __builtin_ia32_pmovmskb256((Chars32)m);
        c = 2;
      }
      if (chunks[w] - c == 1) {
        lanes::Bytes16 a, b;
        std::memcpy(&a, field + 16 * c, 16);
        std::memcpy(&b, field + 16 * c + 1, 16);
        a |= 0x20;
        b |= 0x20;
        lanes::Bytes16 f, g;
        // All 32 lanes hold the same byte, so the lower 16 serve as the narrow form of what is
        // looked for.
        std::memcpy(&f, &look[w].first, 16);
        std::memcpy(&g, &look[w].second, 16);
        lanes::Bytes16 m = (lanes::Bytes16)(a == f) & (lanes::Bytes16)(b == g);
        any |= __builtin_ia32_pmovmskb128((Chars16)m);
      }
      bits |= any != 0 ? look[w].bit : 0;
    }
    for (size_t i = 0; i < Starts; ++i) {
      uint64_t value;
      std::memcpy(&value, records + start[i].offset, sizeof value);
      const unsigned char first = records[start[i].offset];
      // True for bytes 1 to 0x20: a blank gives 0x1f, which is below 0x20, while 0x21 gives 0x20
      // and is not. NUL wraps round to 255, so an empty field is not taken for one with a leading
      // blank. A field that begins with such a byte passes whatever follows, and the matching rule
      // decides.
      bool blank = static_cast<unsigned char>(first - 1) < 0x20;
      // The field is folded in the same way as startValue, eight bytes at once. The mask then
      // clears the bytes past the end of a shorter start, which are zero in startValue too.
      bits |= (blank | (((value | 0x2020202020202020ull) & start[i].mask) == start[i].value)) ? start[i].bit : 0;
    }
    out[n] = static_cast<uint32_t>(r);
    passed[n] = bits;
    n += bits != 0 ? size_t{1} : size_t{0};
  }
  return n;
}
#endif

// Turns the number of starts into a template argument, so that the loop over them has a fixed
// length. `default` means two, as sift lets no more through to here.
template <size_t C0, size_t C1, size_t C2>
size_t siftSingles(const FilterSet& set, const unsigned char* records, size_t count, size_t size, uint32_t* out,
                   uint64_t* passed, bool wide) {
#if WP_WIDE_SIFT
  if (wide) {
    switch (set.starts.size()) {
      case 0: return siftSinglesWide<C0, C1, C2, 0>(set, records, count, size, out, passed);
      case 1: return siftSinglesWide<C0, C1, C2, 1>(set, records, count, size, out, passed);
      default: return siftSinglesWide<C0, C1, C2, 2>(set, records, count, size, out, passed);
    }
  }
#else
  (void)wide;
#endif
  switch (set.starts.size()) {
    case 0: return siftSingles<C0, C1, C2, 0>(set, records, count, size, out, passed);
    case 1: return siftSingles<C0, C1, C2, 1>(set, records, count, size, out, passed);
    default: return siftSingles<C0, C1, C2, 2>(set, records, count, size, out, passed);
  }
}

// Any number of windows of any sizes, each with any number of texts.
size_t siftAny(const FilterSet& set, const unsigned char* records, size_t count, size_t size, uint32_t* out,
               uint64_t* passed) {
  // Reads the tests from the set for each record, which costs more than the copies in siftSingles
  // but puts no limit on windows, texts or starts. It fills `out` and `passed` in the same way.
  size_t n = 0;
  for (size_t r = 0; r < count; ++r, records += size) {
    uint64_t bits = 0;
    for (const FilterSet::Window& w : set.windows) {
      switch (w.chunks) {
        case 1: bits |= windowPasses<1>(w, records); break;
        case 2: bits |= windowPasses<2>(w, records); break;
        default: bits |= windowPasses<3>(w, records); break;
      }
    }
    for (const FilterSet::Start& s : set.starts) {
      bits |= lanes::startPasses(records + s.filter.offset, s.filter.startMask, s.filter.startValue) ? slotBit(s.slot)
                                                                                                      : 0;
    }
    out[n] = static_cast<uint32_t>(r);
    passed[n] = bits;
    n += bits != 0 ? size_t{1} : size_t{0};
  }
  return n;
}

// Gives equal tests one slot. Only the first 8 bytes of a start are in the filter, so two searches
// that differ later share a slot, and their matching rules tell them apart. `slots` is the next
// free number and is shared with textSlot, so a slot number stands for one test over both kinds.
size_t startSlot(FilterSet& set, const SearchFilter& f, size_t& slots) {
  for (const FilterSet::Start& s : set.starts) {
    if (s.filter.offset == f.offset && s.filter.startMask == f.startMask && s.filter.startValue == f.startValue) {
      return s.slot;
    }
  }
  set.starts.push_back({f, slots});
  return slots++;
}

size_t textSlot(FilterSet& set, const SearchFilter& f, size_t& slots) {
  FilterSet::Window* w = nullptr;
  for (FilterSet::Window& x : set.windows) {
    // Offset and size must both agree: a window of another size at the same offset is kept apart,
    // since its texts are looked for over a different number of bytes.
    if (x.offset == f.offset && x.chunks * 16 == f.window) w = &x;
  }
  if (!w) {
    set.windows.push_back({f.offset, f.window / 16, {}});
    w = &set.windows.back();
  }
  const bool pair = f.kind == SearchFilter::Kind::kPair;
  for (const FilterSet::Text& t : w->texts) {
    // A single byte and a pair that begins with it are different tests. The second byte counts
    // only for pairs.
    if (t.pair == pair && t.first == f.first && (!pair || t.second == f.second)) return t.slot;
  }
  w->texts.push_back({f.first, pair ? f.second : static_cast<unsigned char>(0), pair, slots});
  return slots++;
}

}  // namespace

// Filters are numbered as they first appear: a start, a pair and the same start again give slots
// 0, 1, 0. The caller finds the answer for filter i in the bit slotBit(slots[i]) of a record's
// `passed`.
FilterSet makeFilterSet(const std::vector<SearchFilter>& filters) {
  FilterSet set;
  size_t slots = 0;
  for (const SearchFilter& f : filters) {
    size_t slot = 0;
    switch (f.kind) {
      case SearchFilter::Kind::kAll: set.all = true; break;
      case SearchFilter::Kind::kStart: slot = startSlot(set, f, slots); break;
      case SearchFilter::Kind::kByte:
      case SearchFilter::Kind::kPair: slot = textSlot(set, f, slots); break;
    }
    // Pushed for kAll too, so that slots[i] stays in step with filters[i]. The 0 it gets may also
    // be the slot of a real test, which does no harm, as sift then sets every bit.
    set.slots.push_back(slot);
  }
  // Windows by size, so that the loops for the common sets take them in one order.
  for (size_t i = 1; i < set.windows.size(); ++i) {
    // Moving windows does not disturb the slots, which are kept in the texts and not taken from a
    // window's place.
    for (size_t j = i; j > 0 && set.windows[j - 1].chunks > set.windows[j].chunks; --j) {
      std::swap(set.windows[j - 1], set.windows[j]);
    }
  }
  return set;
}

bool wideSiftAvailable() {
#if WP_WIDE_SIFT
  // The processor is asked once, at the first call, and the answer kept.
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

size_t sift(const FilterSet& set, const unsigned char* records, size_t count, size_t size, uint32_t* out,
            uint64_t* passed, bool wide) {
  // With one filter that turns nothing away, each record has to go to the rules anyway, so no test
  // is run. All bits are set, and so the other searches are not narrowed either.
  if (set.all) {
    for (size_t r = 0; r < count; ++r) {
      out[r] = static_cast<uint32_t>(r);
      passed[r] = ~uint64_t{0};
    }
    return count;
  }
  // The window sizes in order, as one number (123 for 1, 2 and 3 chunks),
  // when each looks for one pair and there are at most two starts.
  bool singles = set.windows.size() <= 3 && set.starts.size() <= 2;
  size_t shape = 0;
  for (const FilterSet::Window& w : set.windows) {
    singles &= w.texts.size() == 1 && w.texts[0].pair;
    // Windows of 1 and 3 chunks give 0 * 10 + 1 = 1, then 1 * 10 + 3 = 13. This relies on the
    // order by size, which is why there is no case 31. With many windows the number may wrap, but
    // then `singles` is already false and it is not used.
    shape = shape * 10 + w.chunks;
  }
  if (singles) {
    switch (shape) {
      case 0: return siftSingles<0, 0, 0>(set, records, count, size, out, passed, wide);
      case 1: return siftSingles<1, 0, 0>(set, records, count, size, out, passed, wide);
      case 2: return siftSingles<2, 0, 0>(set, records, count, size, out, passed, wide);
      case 3: return siftSingles<3, 0, 0>(set, records, count, size, out, passed, wide);
      case 12: return siftSingles<1, 2, 0>(set, records, count, size, out, passed, wide);
      case 13: return siftSingles<1, 3, 0>(set, records, count, size, out, passed, wide);
      case 23: return siftSingles<2, 3, 0>(set, records, count, size, out, passed, wide);
      case 123: return siftSingles<1, 2, 3>(set, records, count, size, out, passed, wide);
      // Two windows of one size, as in 11 or 22, have no loop of their own and go to siftAny.
      default: break;
    }
  }
  // `wide` has no effect here; this loop has only the 16-byte form.
  return siftAny(set, records, count, size, out, passed);
}

}  // namespace dirserv
