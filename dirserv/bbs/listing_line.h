// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The listing line: one station of wp.sys shown in the reply, in the shape of
// a WP update line without its update type:
//
//   On yymmdd CALL @ HOMEBBS zip ZIP NAME QTH
//
// An empty name, zip or QTH shows as "?"; a record with an empty home BBS is
// not shown, the line then being the key's not-found line.
//
// Compatibility: the shape of an update line, which the BBSes' users and
// their programs read back; the not-found texts likewise.
#include <string>
#include <string_view>

#include "formats/wp_record.h"

namespace dirserv {

// The line of a key that found nothing: "*** " + key + " not found." (the
// reply shows a prefix listing's key with its "*").
std::string notFoundText(std::string_view key);

std::string listingLineText(const formats::WpLayout& layout, const formats::WpRecord& record,
                            std::string_view searchKey);

}  // namespace dirserv
