#pragma once
// The per-map compatibility table: published maps that need particular
// engine behaviour, found by the MD5 digest of their map data, with the
// compatibility options each one needs. Read from "compatibility.txt" in the
// engine archive on the first map load and kept for the process.

#include <cstdint>
#include <cstring>

#include "utility/tarray.h"

// A 16-byte digest as two 64-bit halves; the first half is already a good
// hash.
struct FMD5Holder
{
	uint64_t Halves[2] = {};

	static FMD5Holder FromBytes(const uint8_t digest[16])
	{
		FMD5Holder holder;
		memcpy(holder.Halves, digest, 16);
		return holder;
	}
	bool operator!=(const FMD5Holder& other) const
	{
		return Halves[0] != other.Halves[0] || Halves[1] != other.Halves[1];
	}
};

template<>
struct THashTraits<FMD5Holder>
{
	hash_t Hash(const FMD5Holder& key) { return hash_t(key.Halves[0] ^ (key.Halves[0] >> 32)); }
	int Compare(const FMD5Holder& left, const FMD5Holder& right) { return left != right; }
};

// The three words of an entry: compatibility flags, second compatibility
// flags and b-flags, in that order.
struct FCompatValues
{
	uint32_t CompatFlags[3] = {};
};

enum
{
	SLOT_COMPAT,
	SLOT_COMPAT2,
	SLOT_BCOMPAT,
};

extern TMap<FMD5Holder, FCompatValues> BCompatMap;

// Empties the table and reads "compatibility.txt"; a missing file is the
// file system's error, a malformed entry a script error naming file and line.
void ParseCompatibility();
