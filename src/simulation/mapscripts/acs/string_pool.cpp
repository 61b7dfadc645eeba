#include "simulation/mapscripts/acs/string_pool.h"

#include <cstring>

#include "level/mapinfo/level_info.h"
#include "objects/serializer.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/superfasthash.h"

ACSStringPool GlobalStringPool;
FACSStack* FACSStack::head = nullptr;

void ACSStringPool::PoolEntry::Lock(int levelnum)
{
	if (locks.Find(levelnum) == locks.Size()) locks.Push(levelnum);
}

void ACSStringPool::PoolEntry::Unlock(int levelnum)
{
	const unsigned index = locks.Find(levelnum);
	if (index < locks.Size()) locks.Delete(index);
}

ACSStringPool::ACSStringPool()
{
	Buckets.Resize(NUM_BUCKETS);
	for (uint32_t& head : Buckets) head = NO_ENTRY;
}

int ACSStringPool::AddString(const char* text)
{
	if (text == nullptr) text = "";
	const size_t length = strlen(text);
	const uint32_t hash = SuperFastHash(text, length);
	const int found = FindString(text, length, hash, BucketOf(hash));
	if (found >= 0) return found | STRPOOL_LIBRARYID;
	return InsertString(text, length, hash, BucketOf(hash));
}

int ACSStringPool::AddString(const FString& text)
{
	const uint32_t hash = SuperFastHash(text.GetChars(), text.Len());
	const int found = FindString(text.GetChars(), text.Len(), hash, BucketOf(hash));
	if (found >= 0) return found | STRPOOL_LIBRARYID;
	return InsertString(text.GetChars(), text.Len(), hash, BucketOf(hash));
}

const char* ACSStringPool::GetString(int id) const
{
	const unsigned index = unsigned(id) & 0xFFFFF;
	if (index >= Pool.Size() || Pool[index].next == FREE_ENTRY) return nullptr;
	return Pool[index].str.GetChars();
}

int ACSStringPool::FindString(const char* text, size_t length, uint32_t hash, unsigned bucket) const
{
	for (uint32_t index = Buckets[bucket]; index != NO_ENTRY; index = Pool[index].next)
	{
		const PoolEntry& entry = Pool[index];
		if (entry.hash == hash && entry.str.Len() == length && memcmp(entry.str.GetChars(), text, length) == 0)
		{
			return int(index);
		}
	}
	return -1;
}

int ACSStringPool::InsertString(const char* text, size_t length, uint32_t hash, unsigned bucket)
{
	unsigned index = FirstFreeEntry;
	if (index >= 100 && index == Pool.Max())
	{
		// Scripts that build many temporary texts reuse freed entries before
		// the pool grows.
		P_CollectACSGlobalStrings();
		index = FirstFreeEntry;
	}
	if (index >= ACS_MAX_POOL_STRINGS) return -1;
	if (index == Pool.Size())
	{
		Pool.Resize(Pool.Size() + 100);
		FirstFreeEntry = index + 1;
	}
	else
	{
		FindFirstFreeEntry(index + 1);
	}
	PoolEntry& entry = Pool[index];
	entry.str = FString(text, length);
	entry.hash = hash;
	entry.mark = false;
	entry.locks.Clear();
	LiveCount++;
	if (LiveCount > Buckets.Size() * 4)
	{
		WidenChains();
	}
	else
	{
		entry.next = Buckets[bucket];
		Buckets[bucket] = index;
	}
	return int(index | STRPOOL_LIBRARYID);
}

void ACSStringPool::PushOnChain(unsigned index)
{
	const unsigned bucket = BucketOf(Pool[index].hash);
	Pool[index].next = Buckets[bucket];
	Buckets[bucket] = index;
}

void ACSStringPool::WidenChains()
{
	Buckets.Resize(Buckets.Size() * 4 + 1);
	for (uint32_t& head : Buckets) head = NO_ENTRY;
	for (unsigned i = 0; i < Pool.Size(); i++)
	{
		if (Pool[i].next != FREE_ENTRY) PushOnChain(i);
	}
}

void ACSStringPool::FindFirstFreeEntry(unsigned start)
{
	while (start < Pool.Size() && Pool[start].next != FREE_ENTRY) start++;
	FirstFreeEntry = start;
}

void ACSStringPool::LockString(int levelnum, int id)
{
	Pool[unsigned(id) & 0xFFFFF].Lock(levelnum);
}

void ACSStringPool::MarkString(int id)
{
	Pool[unsigned(id) & 0xFFFFF].mark = true;
}

void ACSStringPool::LockStringArray(int levelnum, const int32_t* values, unsigned count)
{
	for (unsigned i = 0; i < count; i++)
	{
		if (IsPoolId(values[i])) LockString(levelnum, values[i]);
	}
}

void ACSStringPool::MarkStringArray(const int32_t* values, unsigned count)
{
	for (unsigned i = 0; i < count; i++)
	{
		if (IsPoolId(values[i])) MarkString(values[i]);
	}
}

void ACSStringPool::MarkStringMap(const FWorldGlobalArray& values)
{
	for (const auto& pair : values)
	{
		if (IsPoolId(pair.Value)) MarkString(pair.Value);
	}
}

void ACSStringPool::UnlockAll()
{
	for (PoolEntry& entry : Pool)
	{
		entry.mark = false;
		entry.locks.Clear();
	}
}

void ACSStringPool::UnlockForLevel(int levelnum)
{
	for (PoolEntry& entry : Pool)
	{
		if (entry.next != FREE_ENTRY) entry.Unlock(levelnum);
	}
}

void ACSStringPool::PurgeStrings()
{
	for (uint32_t& head : Buckets) head = NO_ENTRY;
	LiveCount = 0;
	for (unsigned i = 0; i < Pool.Size(); i++)
	{
		PoolEntry& entry = Pool[i];
		if (entry.next == FREE_ENTRY) continue;
		if (entry.locks.Size() != 0 || entry.mark)
		{
			entry.mark = false;
			PushOnChain(i);
			LiveCount++;
		}
		else
		{
			entry.next = FREE_ENTRY;
			entry.str = FString();
			if (i < FirstFreeEntry) FirstFreeEntry = i;
		}
	}
}

void ACSStringPool::Clear()
{
	Pool.Reset();
	Buckets.Resize(NUM_BUCKETS);
	for (uint32_t& head : Buckets) head = NO_ENTRY;
	FirstFreeEntry = 0;
	LiveCount = 0;
}

void ACSStringPool::Dump() const
{
	for (unsigned i = 0; i < Pool.Size(); i++)
	{
		if (Pool[i].next != FREE_ENTRY)
		{
			Printf("%4u. (%2d) \"%s\"\n", i, int(Pool[i].locks.Size()), Pool[i].str.GetChars());
		}
	}
	Printf("First free %u\n", FirstFreeEntry);
}

void ACSStringPool::WriteStrings(FSerializer& arc, const char* key) const
{
	if (Pool.Size() == 0 || !arc.BeginObject(key)) return;
	int poolsize = int(Pool.Size());
	arc("poolsize", poolsize);
	if (arc.BeginArray("pool"))
	{
		for (unsigned i = 0; i < Pool.Size(); i++)
		{
			const PoolEntry& entry = Pool[i];
			if (entry.next == FREE_ENTRY || !arc.BeginObject(nullptr)) continue;
			unsigned index = i;
			FString text = entry.str;
			TArray<int32_t> locks = entry.locks;
			arc("index", index);
			arc("string", text);
			arc("locks", locks);
			arc.EndObject();
		}
		arc.EndArray();
	}
	arc.EndObject();
}

void ACSStringPool::ReadStrings(FSerializer& arc, const char* key)
{
	Clear();
	if (arc.BeginObject(key))
	{
		int poolsize = 0;
		arc("poolsize", poolsize);
		if (poolsize < 0 || unsigned(poolsize) > ACS_MAX_POOL_STRINGS)
		{
			// A damaged or hostile save must not decide how much is allocated.
			arc.EndObject();
			I_Error("Savegame holds an ACS string pool of invalid size %d", poolsize);
		}
		Pool.Resize(unsigned(poolsize));
		if (arc.BeginArray("pool"))
		{
			const unsigned count = arc.ArraySize();
			for (unsigned i = 0; i < count; i++)
			{
				if (!arc.BeginObject(nullptr)) continue;
				unsigned index = 0xFFFFFFFF;
				arc("index", index);
				// An index listed twice is read once: pushing it on its chain
				// again would close the chain into a loop.
				if (index < Pool.Size() && Pool[index].next == FREE_ENTRY)
				{
					PoolEntry& entry = Pool[index];
					LiveCount++;
					arc("string", entry.str);
					arc("locks", entry.locks);
					entry.hash = SuperFastHash(entry.str.GetChars(), entry.str.Len());
					entry.mark = false;
					PushOnChain(index);
				}
				arc.EndObject();
			}
			arc.EndArray();
		}
		arc.EndObject();
		if (LiveCount > Buckets.Size() * 4) WidenChains();
	}
	FindFirstFreeEntry(FirstFreeEntry);
}

FACSStack::FACSStack()
{
	next = head;
	if (head != nullptr) head->prev = this;
	head = this;
}

FACSStack::~FACSStack()
{
	if (next != nullptr) next->prev = prev;
	if (prev != nullptr) prev->next = next;
	else head = next;
}
