// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/message/reply.h"

#include <optional>
#include <string>
#include <vector>

#include "dirserv/bbs/bbs_files.h"
#include "dirserv/callsign/callsign_search.h"
#include "dirserv/field/field_searches.h"
#include "dirserv/message/ham_forms.h"
#include "dirserv/message/query_reading.h"
#include "dirserv/version.h"

namespace dirserv {
namespace {

// Cuts `key` before `marker` and tells whether it held one.
bool cutAtMarker(std::string& key, char marker) {
  size_t at = key.find(marker);
  if (at == std::string::npos) return false;
  key.erase(at);
  return true;
}

// The markers are tried in this order, each on what the cuts before left:
// "<" or ">" behind a "*", or ">" behind a "<", is cut away unseen.
RangeKey rangeKeyOf(const std::string& key) {
  RangeKey range;
  range.key = key;
  cutAtMarker(range.key, '*');
  range.before = cutAtMarker(range.key, '<');
  range.after = cutAtMarker(range.key, '>');
  return range;
}

// The listing line of the record `entry` names; kIndexStale when it names
// another station's record.
Failure addListingLine(WpFiles& wp, const formats::IndexEntry& entry, const std::string& key, std::string& reply) {
  const Result<formats::WpRecord> record = readIndexedRecord(wp, entry);
  if (record.failed()) return record.failure();
  addReplyLine(reply, listingLineText(wp.layout->database, *record, key));
  return Failure{};
}

// The answer lines of every search by field among `keys`, at its key's place
// (none for a callsign key), all from one pass over wp.sys. A message without
// searches touches no file here.
using FieldAnswers = std::vector<std::optional<std::vector<std::string>>>;

Result<FieldAnswers> answerFieldSearches(const std::vector<QueryKey>& keys, const Config& config, WpFiles& wp) {
  FieldAnswers answers(keys.size());
  std::vector<FieldSearch> searches;
  std::vector<size_t> places;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].kind != QueryKind::kFieldSearch) continue;
    searches.push_back(keys[i].search);
    places.push_back(i);
  }
  if (searches.empty()) return answers;
  // The WP directory's file, else the one beside the server program, else
  // the one in the folder it runs in (where it reads init.srv first).
  const Result<SearchCaps> caps = readServerValues(config.wpDirectory, config.serverFolder, wp.profile->bareLfEndsLine);
  if (caps.failed()) return caps.failure();
  const Result<const formats::RecordLayout*> layout = recordLayout(wp);
  if (layout.failed()) return layout.failure();
  const formats::WpLayout& database = (*layout)->database;
  std::vector<SearchHits> hits;
  if (Failure f = scanDatabase(wp.wpSys, database, searches, searchKeep(*caps), hits); f.failed()) return f;
  std::vector<std::vector<std::string>> lines = searchAnswerLines(searches, hits, *caps, database);
  for (size_t k = 0; k < places.size(); ++k) answers[places[k]] = std::move(lines[k]);
  return answers;
}

// A key the plain rule reads, with what the hams' forms read from its line
// in its place only where the key finds nothing and they find something: an
// answer the key gets stays as it is.
Failure answerPlainKey(const QueryKey& key, WpFiles& wp, std::string& reply) {
  bool found = false;
  std::string own;
  if (Failure f = answerKey(key.text, wp, own, &found); f.failed()) return f;
  if (!found && !key.readings.empty()) {
    bool any = false;
    std::string read;
    for (const std::string& reading : key.readings) {
      bool foundOne = false;
      if (Failure f = answerKey(reading, wp, read, &foundOne); f.failed()) return f;
      any = any || foundOne;
    }
    if (any) own = std::move(read);
  }
  reply += own;
  return Failure{};
}

}  // namespace

Failure answerKey(const std::string& key, WpFiles& wp, std::string& reply, bool* wasFound) {
  bool unused = false;
  bool& keyFound = wasFound != nullptr ? *wasFound : unused;
  if (key.find_first_of("*<>") == std::string::npos) {
    Result<IndexFile> index = openRunIndex(wp);
    if (index.failed()) return index.failure();
    const Result<std::optional<formats::IndexEntry>> found = exactSearch(*index, key);
    if (found.failed()) return found.failure();
    if (Failure f = closeIndex(*index); f.failed()) return f;
    keyFound = found->has_value();
    if (*found) return addListingLine(wp, **found, key, reply);
    addReplyLine(reply, notFoundText(key));
    return Failure{};
  }
  const RangeKey range = rangeKeyOf(key);
  Result<IndexFile> index = openRunIndex(wp);
  if (index.failed()) return index.failure();
  const Result<std::optional<EntryWindow>> window = listingWindow(*index, range);
  if (window.failed()) return window.failure();
  if (*window) {
    for (int32_t i = (*window)->first; i <= (*window)->last; ++i) {
      const Result<formats::IndexEntry> entry = readIndexEntry(*index, i);
      if (entry.failed()) return entry.failure();
      // A stale entry: the index closes on the way out, before a fresh one
      // takes its place.
      if (Failure f = addListingLine(wp, *entry, range.key, reply); f.failed()) return f;
    }
  }
  if (Failure f = closeIndex(*index); f.failed()) return f;
  keyFound = window->has_value();
  if (!*window) addReplyLine(reply, notFoundText(range.key + "*"));
  return Failure{};
}

namespace {

// The reply to `body` into `reply`, made afresh; the answers of the searches
// by field, which need no index, are kept in `searched` for another try.
Failure composeReply(const QueryBody& body, const std::string& senderCallsign, const std::string& senderBbs,
                     const Config& config, WpFiles& wp,
                     FieldAnswers& searched, std::string& reply) {
  reply.clear();
  // Compatibility: the reply's header lines and signature, which the BBS and
  // the users' programs read.
  addReplyLine(reply, "SP " + senderCallsign + " @ " + senderBbs + " < " + config.bbsCallsign);
  addReplyLine(reply, "WP Reply");
  addReplyLine(reply, kIdentification);
  const size_t answersAt = reply.size();
  for (size_t i = 0; i < body.keys.size(); ++i) {
    const QueryKey& key = body.keys[i];
    if (key.kind == QueryKind::kKey) {
      if (Failure f = answerPlainKey(key, wp, reply); f.failed()) return f;
      continue;
    }
    if (key.kind == QueryKind::kHamKey) {
      if (Failure f = answerKey(key.text, wp, reply); f.failed()) return f;
      continue;
    }
    // All the searches at the first of them, from one pass: a file that fails
    // for a callsign key before it fails as it did in a message without any.
    if (searched.empty()) {
      Result<FieldAnswers> answers = answerFieldSearches(body.keys, config, wp);
      if (answers.failed()) return answers.failure();
      searched = std::move(*answers);
    }
    for (const std::string& line : *searched[i]) addReplyLine(reply, line);
  }
  // A reply with nothing in it would cross the air for nothing: it says how to ask.
  if (reply.size() == answersAt) {
    for (const std::string& line : helpLines()) addReplyLine(reply, line);
  }
  addReplyLine(reply, "[ From WP @ " + config.bbsCallsign + " ]");
  addReplyLine(reply, "");
  addReplyLine(reply, "/EX");
  return Failure{};
}

}  // namespace

Failure answerQuery(host::TextFile& message, const std::string& headerLine, const Config& config, WpFiles& wp) {
  const Result<QueryBody> read = readQueryBody(message);
  if (read.failed()) return read.failure();
  const QueryBody& body = *read;
  // A "DE" line of the body names whom the reply is for, and where.
  const std::string senderCallsign = body.replyTo ? body.replyTo->callsign : senderCallsignOf(headerLine);
  const std::string senderBbs = body.replyTo && body.replyTo->bbs ? *body.replyTo->bbs
                                                                  : senderBbsOf(body.routeLine, config.bbsCallsign);

  // The whole reply is made before the import file is touched: a search that
  // fails leaves no reply begun, and an answer that met a stale index is
  // made again, whole, from a fresh one.
  FieldAnswers searched;
  std::string reply;
  for (;;) {
    Failure f = composeReply(body, senderCallsign, senderBbs, config, wp, searched, reply);
    if (f.code != kIndexStale) {
      if (f.failed()) return f;
      break;
    }
    if (Failure r = refreshIndex(wp); r.failed()) return r;
  }
  return appendReply(config.importFilePath, reply, *wp.profile);
}

}  // namespace dirserv
