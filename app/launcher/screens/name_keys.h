#pragma once
// The keys the launcher's lists sort and search names by, made once per name
// when a list changes rather than on every frame.

#include <string>
#include <string_view>

// Lower-cased (Unicode, not by locale) and canonically composed: two keys
// compare as texts by code points when compared as bytes, and canonically
// equivalent names give equal keys. Bytes that are not UTF-8 stay as they
// are.
std::string NameSortKey(std::string_view name);

// Decomposed, without combining marks, case-folded: "Dööm" and "DOOM" both
// give "doom". A search text folded the same way is found in a name when its
// key holds the search text's key.
std::string NameSearchKey(std::string_view name);

// Canonically composed (NFC), so that equivalent texts compare equal as
// bytes. Bytes that are not UTF-8 stay as they are.
std::string CanonicalComposition(std::string_view text);
