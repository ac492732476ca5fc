// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The part the two update harnesses share.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace wpfuzz {

// Runs the message through the intake its subject names and checks the
// outcome; `checkRecord` sees each new 108-byte record.
void takeInMessage(const uint8_t* data, size_t size, const std::string& subject,
                   const std::function<void(const std::string&)>& checkRecord);

}  // namespace wpfuzz
