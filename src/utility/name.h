#pragma once
// FName: a case-insensitive interned name, one index into the process-wide
// name table, so comparing names compares integers. The table starts with
// the predefined names of name_definitions.h at fixed indices (NAME_xxx); any other
// name gets the next free index the first time it is looked up. Names are
// never removed, and their texts never move.

#include <cstddef>
#include <cstdint>

#include "utility/tarray.h"

class FString;

// Fixed to int: a name's index beyond the predefined ones is carried in this
// type too (a name constant of a compiled script, a saved name).
enum ENamedName : int
{
#define xx(n) NAME_##n,
#define xy(n, s) NAME_##n,
#include "utility/name_definitions.h"
#undef xx
#undef xy
	NUM_PREDEFINED_NAMES
};

class FName
{
public:
	FName() = default;
	FName(const char* text) : Index(NameData.FindName(text, false)) {}
	FName(const char* text, bool noCreate) : Index(NameData.FindName(text, noCreate)) {}
	FName(const char* text, size_t length, bool noCreate) : Index(NameData.FindName(text, length, noCreate)) {}
	FName(const FString& text);
	FName(const FString& text, bool noCreate);
	constexpr FName(ENamedName index) : Index(index) {}

	int GetIndex() const { return Index; }
	const char* GetChars() const
	{
		// A name made from a NAME_xxx constant may be read before any lookup.
		if (!NameManager::Inited)
		{
			NameData.InitBuckets();
		}
		return NameData.NameArray[Index].Text;
	}

	FName& operator=(const char* text)
	{
		Index = NameData.FindName(text, false);
		return *this;
	}
	FName& operator=(ENamedName index)
	{
		Index = index;
		return *this;
	}

	bool operator==(const FName& other) const { return Index == other.Index; }
	bool operator!=(const FName& other) const { return Index != other.Index; }
	bool operator==(ENamedName index) const { return Index == index; }
	bool operator!=(ENamedName index) const { return Index != index; }
	bool operator<(const FName& other) const { return Index < other.Index; }

	// The table. It has no constructor that runs: it starts zero-filled and
	// the first lookup fills it, so static initialisers of any source file
	// may use names.
	struct NameManager
	{
		// The buckets the table starts with; it doubles them (and links the
		// names again) whenever more than four names share a bucket on
		// average, so that a hostile file of millions of names is not read
		// in quadratic time.
		static constexpr int HashSize = 1024;
		static constexpr int BlockSize = 4096;

		struct NameEntry
		{
			const char* Text;
			uint32_t Hash;
			// Next index in the same bucket, -1 at the end.
			int32_t NextHash;
		};

		struct NameBlock
		{
			// Offset of the next free byte from the start of the block.
			uint64_t NextAlloc;
			NameBlock* NextBlock;
		};

		NameManager() = default;
		~NameManager();

		int FindName(const char* text, bool noCreate);
		int FindName(const char* text, unsigned long length, bool noCreate);
		int AddName(const char* text, uint32_t hash, uint32_t bucket);
		NameBlock* AddBlock(size_t size);
		void InitBuckets();
		void GrowBuckets(int count);

		NameBlock* Blocks;
		NameEntry* NameArray;
		int NumNames;
		int MaxNames;
		int* Buckets;
		int BucketCount;

		static bool Inited;

	private:
		// Both lookups once the length of the text is known.
		int Lookup(const char* text, size_t length, bool noCreate);
		int AddName(const char* text, size_t length, uint32_t hash, uint32_t bucket);
	};

	static NameManager NameData;

private:
	int Index = 0;
};

static_assert(sizeof(FName::NameManager::NameEntry) == 16, "a name entry is 16 bytes");

template<>
struct THashTraits<FName>
{
	hash_t Hash(FName key) { return hash_t(key.GetIndex()); }
	int Compare(FName left, FName right) { return left != right; }
};
