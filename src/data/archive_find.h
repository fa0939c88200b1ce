// Wildcard matching of archive entry names.
#pragma once

#include <cstdint>
#include <string_view>

// Matches an upper-case name against an upper-case pattern, character by character in the
// archive's code page: "?" is any one character; after a run of "*" the next pattern
// character is sought in the name and its first occurrence taken, without backtracking
// (so "*.PNG" matches "A.PNG" but not "A.B.PNG").
bool MatchArchiveWildcard(uint32_t codePage, std::string_view name, std::string_view pattern);
