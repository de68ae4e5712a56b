#pragma once
// File name matching as the system's file search does it, for the search
// implementations that have no system search to ask.
#include <string>

namespace wv {

// True when name matches mask: "*" stands for any run of characters, "?" for
// exactly one; letters match without regard to case (ASCII letters only).
bool MatchesWildcard(const std::string& mask, const std::string& name);

// The 8.3 short name the system gives a long name that is not a valid 8.3
// name itself, or "" when it needs none ("." and ".." included). Only the
// extension is exact (a "." and the first three characters after the last
// dot, upper-cased); the part before it stands in for the system's
// "PREFIX~N" form and is not what any real file system would choose.
std::string ShortNameOf(const std::string& name);

// The system's rule for a search pattern: an entry is found when its long
// name or its short name matches. So "*.jp*g" also finds "a.jpgx", whose short
// name ends in ".JPG", and "*.bmp" finds "x.bmpx".
bool MatchesFileName(const std::string& mask, const std::string& longName);

} // namespace wv
