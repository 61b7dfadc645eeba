#pragma once
// The bytes of the user-defaults file. The format is ours: a text line that
// names it, then the entries as one tagged tree, little-endian. Data keeps
// its bytes exactly, reals their width and bits, and dates their seconds, so
// every value reads back as it was stored.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "defaults/property_value.h"

std::vector<uint8_t> EncodeStoreFile(const PropertyDictionary& entries);
// Nothing, with the reason in error, for bytes that are not a whole store
// file: every length is checked against what is left, nesting is limited,
// and nothing is allocated beyond what the bytes can hold.
std::optional<PropertyDictionary> DecodeStoreFile(std::span<const uint8_t> bytes, std::string* error = nullptr);
