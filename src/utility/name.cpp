#include "utility/name.h"

#include <cstring>
#include <strings.h>

#include "utility/fstring.h"
#include "utility/allocator.h"
#include "utility/superfasthash.h"

namespace
{

const char* const PredefinedNames[] =
{
#define xx(n) #n,
#define xy(n, s) s,
#include "utility/name_definitions.h"
#undef xx
#undef xy
};
static_assert(sizeof(PredefinedNames) / sizeof(PredefinedNames[0]) == NUM_PREDEFINED_NAMES);

// The first entry array holds every predefined name and room for 256 more,
// so filling the table never reallocates it.
constexpr int FirstCapacity = NUM_PREDEFINED_NAMES + 256;
constexpr int CapacityStep = 256;
// Beyond this many names the array grows by half instead, so that millions
// of names are not copied again every 256.
constexpr int GeometricFrom = 65536;
// Names a bucket holds on average before the buckets double.
constexpr int NamesPerBucket = 4;

}

// Zero-filled before any code runs; nothing here may need a constructor.
FName::NameManager FName::NameData;
bool FName::NameManager::Inited;

FName::FName(const FString& text) : Index(NameData.FindName(text.GetChars(), text.Len(), false))
{
}

FName::FName(const FString& text, bool noCreate) : Index(NameData.FindName(text.GetChars(), text.Len(), noCreate))
{
}

void FName::NameManager::InitBuckets()
{
	Inited = true;
	if (NumNames > 0)
	{
		// Entering the predefined names again would give them new indices.
		return;
	}
	GrowBuckets(HashSize);
	for (const char* text : PredefinedNames)
	{
		FindName(text, false);
	}
}

void FName::NameManager::GrowBuckets(int count)
{
	Buckets = static_cast<int*>(M_Realloc(Buckets, sizeof(int) * size_t(count)));
	BucketCount = count;
	for (int bucket = 0; bucket < count; bucket++)
	{
		Buckets[bucket] = -1;
	}
	// In index order, so that each chain lists its names newest first again.
	for (int index = 0; index < NumNames; index++)
	{
		NameEntry& entry = NameArray[index];
		const uint32_t bucket = entry.Hash % uint32_t(count);
		entry.NextHash = Buckets[bucket];
		Buckets[bucket] = index;
	}
}

int FName::NameManager::FindName(const char* text, bool noCreate)
{
	return Lookup(text, text == nullptr ? 0 : strlen(text), noCreate);
}

int FName::NameManager::FindName(const char* text, unsigned long length, bool noCreate)
{
	// A stored name ends at its first zero byte; counting past one would
	// compare (and store) bytes that no lookup can ever match.
	return Lookup(text, text == nullptr ? 0 : strnlen(text, length), noCreate);
}

int FName::NameManager::Lookup(const char* text, size_t length, bool noCreate)
{
	if (!Inited)
	{
		InitBuckets();
	}
	if (text == nullptr)
	{
		return 0;
	}
	if (BucketCount == 0)
	{
		// Looked up again after the table was freed at the process's end.
		GrowBuckets(HashSize);
	}

	uint32_t hash = SuperFastHashI(text, length);
	uint32_t bucket = hash % uint32_t(BucketCount);
	for (int scan = Buckets[bucket]; scan >= 0; scan = NameArray[scan].NextHash)
	{
		const NameEntry& entry = NameArray[scan];
		if (entry.Hash == hash && strncasecmp(entry.Text, text, length) == 0 && entry.Text[length] == '\0')
		{
			return scan;
		}
	}
	if (noCreate)
	{
		return 0;
	}
	return AddName(text, length, hash, bucket);
}

int FName::NameManager::AddName(const char* text, uint32_t hash, uint32_t bucket)
{
	return AddName(text, strlen(text), hash, bucket);
}

int FName::NameManager::AddName(const char* text, size_t length, uint32_t hash, uint32_t bucket)
{
	if (Blocks == nullptr || Blocks->NextAlloc + length + 1 >= BlockSize)
	{
		AddBlock(length + 1);
	}
	char* stored = reinterpret_cast<char*>(Blocks) + Blocks->NextAlloc;
	memcpy(stored, text, length);
	stored[length] = '\0';
	Blocks->NextAlloc += length + 1;

	if (NumNames >= MaxNames)
	{
		MaxNames += MaxNames == 0 ? FirstCapacity : MaxNames < GeometricFrom ? CapacityStep : MaxNames / 2;
		NameArray = static_cast<NameEntry*>(M_Realloc(NameArray, sizeof(NameEntry) * MaxNames));
	}
	NameEntry& entry = NameArray[NumNames];
	entry.Text = stored;
	entry.Hash = hash;
	entry.NextHash = Buckets[bucket];
	Buckets[bucket] = NumNames;
	const int index = NumNames++;
	if (NumNames > BucketCount * NamesPerBucket)
	{
		GrowBuckets(BucketCount * 2);
	}
	return index;
}

FName::NameManager::NameBlock* FName::NameManager::AddBlock(size_t size)
{
	size_t bytes = size + sizeof(NameBlock);
	if (bytes < size_t(BlockSize))
	{
		bytes = BlockSize;
	}
	NameBlock* block = static_cast<NameBlock*>(M_Malloc(bytes));
	block->NextAlloc = sizeof(NameBlock);
	block->NextBlock = Blocks;
	Blocks = block;
	return block;
}

FName::NameManager::~NameManager()
{
	for (NameBlock* block = Blocks; block != nullptr;)
	{
		NameBlock* next = block->NextBlock;
		M_Free(block);
		block = next;
	}
	Blocks = nullptr;
	M_Free(NameArray);
	NameArray = nullptr;
	NumNames = MaxNames = 0;
	M_Free(Buckets);
	Buckets = nullptr;
	BucketCount = 0;
}
