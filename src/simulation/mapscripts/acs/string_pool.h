#pragma once
// The run-time strings of map scripts: one process-wide pool that gives every
// distinct text an id of 0x7FF00000 | index, frees texts nothing refers to by
// mark and sweep over everything that can hold an id, and keeps texts that a
// level left in a hub snapshot under a lock of that level's number.

#include <cstddef>
#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"

class FSerializer;

// The sparse arrays of world and global variables; element number to value.
using FWorldGlobalArray = TMap<int32_t, int32_t>;

constexpr int32_t STRPOOL_LIBRARYID = 0x7FF00000;
// Pool indexes have 20 bits.
constexpr unsigned ACS_MAX_POOL_STRINGS = 1u << 20;

class ACSStringPool
{
public:
	struct PoolEntry
	{
		FString str;
		uint32_t hash = 0;
		// Next index of the same chain; FREE_ENTRY marks an unused entry.
		uint32_t next = FREE_ENTRY;
		bool mark = false;
		TArray<int32_t> locks;

		void Lock(int levelnum);
		void Unlock(int levelnum);
	};

	static constexpr uint32_t FREE_ENTRY = 0xFFFFFFFE;
	static constexpr uint32_t NO_ENTRY = 0xFFFFFFFF;
	static constexpr unsigned NUM_BUCKETS = 251;

	ACSStringPool();

	// The id of the text, adding it when new; -1 when the pool is full. A null
	// text is the empty one.
	int AddString(const char* text);
	int AddString(const FString& text);
	// Null for an index past the entries or a free entry; the top 12 bits of
	// the id are not looked at.
	const char* GetString(int id) const;
	// Whether the value names a live or free entry of the pool.
	bool IsPoolId(int32_t value) const
	{
		return value >= STRPOOL_LIBRARYID && (uint32_t(value) & 0xFFFFF) < Pool.Size();
	}

	void LockString(int levelnum, int id);
	void MarkString(int id);
	void LockStringArray(int levelnum, const int32_t* values, unsigned count);
	void MarkStringArray(const int32_t* values, unsigned count);
	void MarkStringMap(const FWorldGlobalArray& values);
	void UnlockAll();
	void UnlockForLevel(int levelnum);
	// The sweep: entries neither marked nor locked become free; marks clear.
	void PurgeStrings();
	void Clear();
	void Dump() const;
	void ReadStrings(FSerializer& arc, const char* key);
	void WriteStrings(FSerializer& arc, const char* key) const;

	unsigned Size() const { return Pool.Size(); }
	unsigned FirstFree() const { return FirstFreeEntry; }
	const PoolEntry& Entry(unsigned index) const { return Pool[index]; }

private:
	int FindString(const char* text, size_t length, uint32_t hash, unsigned bucket) const;
	int InsertString(const char* text, size_t length, uint32_t hash, unsigned bucket);
	void FindFirstFreeEntry(unsigned start);
	unsigned BucketOf(uint32_t hash) const { return hash % Buckets.Size(); }
	void PushOnChain(unsigned index);
	// Chains are kept short for large pools: with more live texts than four
	// per chain the chains are widened. Ids, the dump's order and the saved
	// form never depend on the chains.
	void WidenChains();

	TArray<PoolEntry> Pool;
	TArray<uint32_t> Buckets;
	unsigned FirstFreeEntry = 0;
	unsigned LiveCount = 0;
};

extern ACSStringPool GlobalStringPool;

// One value stack of a script run. Every live stack is chained process-wide,
// so that a collection started inside a run (even a nested one) sees the
// strings that only the stacks hold.
struct FACSStack
{
	static constexpr int STACK_SIZE = 4096;

	FACSStack();
	~FACSStack();
	FACSStack(const FACSStack&) = delete;
	FACSStack& operator=(const FACSStack&) = delete;

	int32_t buffer[STACK_SIZE];
	int sp = 0;
	FACSStack* next = nullptr;
	FACSStack* prev = nullptr;

	static FACSStack* head;
};

// A full collection of the pool: the stacks, the running level's (Level)
// modules and scripts, the world and global variables, then the sweep.
void P_CollectACSGlobalStrings();
