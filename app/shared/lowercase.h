#pragma once
// Lower-casing as the launcher compares names: each Unicode character to its
// lower-case form, so "DOOM2.WAD" finds "doom2.wad" and "Édition" sorts by
// "édition". Bytes that are not UTF-8 stay as they are.

#include <string>
#include <string_view>

std::string Lowercased(std::string_view text);
