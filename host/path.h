#pragma once
#include <string>
#include <string_view>

namespace host {

// Turns a DOS-style path into a path on this host:
//  - "\" and "/" both separate; a leading drive letter and colon is dropped;
//  - each component is matched against its directory's entries without regard
//    to ASCII case, an exact match first; a component that does not exist keeps
//    the spelling given, so a new file gets the program's spelling.
std::string hostPath(std::string_view dosPath);

// The folder part of a host path ("." when it has none).
std::string parentDirectory(const std::string& hostPath);

}  // namespace host
