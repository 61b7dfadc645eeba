#pragma once
// Binary property lists, version 00: the stored form of the button layout
// profiles and of the launcher's saved configurations. Integers, reals of 4 and 8 bytes, ASCII and UTF-16 strings
// (held as UTF-8 here), data, dates, booleans, arrays and dictionaries.
//
// The writer takes the width of each real from the value (a real made from
// a float is written in 4 bytes); the reader accepts either width anywhere.
// The reader takes outside data: every offset, count and length is checked
// against the data's size, object references may not form a cycle, nesting
// is limited, and what the values unfold into is bounded by the data's size,
// so a damaged or hostile list gives "unreadable" and never a crash, a hang
// or an outsized allocation.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "defaults/property_value.h"

// Nothing, with the reason in error, when a string is not valid UTF-8.
std::optional<std::vector<uint8_t>> WriteBinaryPropertyList(const PropertyValue& root, std::string* error = nullptr);
// Nothing, with "unreadable property list: " and the reason in error, for
// data that is not a whole binary property list of the kinds above.
std::optional<PropertyValue> ReadBinaryPropertyList(std::span<const uint8_t> bytes, std::string* error = nullptr);
