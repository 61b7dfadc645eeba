#pragma once
// A dictionary that holds every kind of value the store keeps, nested.

#include "defaults/property_value.h"

namespace defaultstest
{

inline PropertyDictionary EveryKind()
{
	PropertyValue::Data bytes;
	for (int value = 0; value < 256; value++)
		bytes.push_back(uint8_t(value));
	return {
		{"flag", true},
		{"off", false},
		{"count", int64_t(-9007199254740993)},
		{"small", 7},
		{"opacity", 0.8f},
		{"size", 120.25},
		{"name", "Grüße ✓ 𝄞"},
		{"empty", ""},
		{"bytes", bytes},
		{"noBytes", PropertyValue::Data{}},
		{"when", Date{700000000.5}},
		{"before", Date::fromUnixTime(0)},
		{"list", PropertyValue::Array{1, "two", 3.0, PropertyValue::Array{}, PropertyDictionary{}}},
		{"nested", PropertyDictionary{{"inner", PropertyDictionary{{"deep", PropertyValue::Array{false}}}}}},
	};
}

}
