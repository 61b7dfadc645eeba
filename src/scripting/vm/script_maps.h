#pragma once
// The script's maps and map iterators. A map value is an engine TMap for one
// key layout (32-bit integers or strings) and one value layout, followed by a
// counted reference to a small shared record, FNMapInfo. Iterators reach the
// map only through that record: it outlives the map while iterators hold it,
// and its revision tells an iterator whether the map changed since it was
// positioned, so a stale iterator never reads a table that moved under it.
//
// Scripts reach the sixteen layouts as "Map_I32_I8" to "Map_Str_Str" and
// "MapIterator_I32_I8" to "MapIterator_Str_Str" (the registry drops the
// first letter of FMap_I32_I8 and so on). Every method has a direct entry
// here, with typed arguments; the VM entries in map_natives.cpp and
// map_iterator_natives.cpp share their work.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "utility/fstring.h"
#include "utility/tarray.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/vm.h"

// The record a map shares with its iterators. The map holds one reference
// and every iterator initialised on it holds one; the last release deletes it.
class FNMapInfo
{
public:
	explicit FNMapInfo(void* owner) : Owner(owner) {}
	virtual ~FNMapInfo() = default;
	FNMapInfo(const FNMapInfo&) = delete;
	FNMapInfo& operator=(const FNMapInfo&) = delete;

	void AddRef() { ++RefCount; }

	// Drops the reference the holder keeps in `info` and clears it.
	static void Release(FNMapInfo*& info)
	{
		if (info != nullptr && --info->RefCount <= 0)
		{
			delete info;
		}
		info = nullptr;
	}

	// Every change that may move or drop a node makes the iterators stale.
	// The counter wraps rather than overflowing.
	void Changed() { Revision = int32_t(uint32_t(Revision) + 1u); }

	int32_t RefCount = 1;
	// The map that made the record; null once that map is gone.
	void* Owner;
	int32_t Revision = 0;
};

namespace FNMapDetail
{

// How a value layout crosses the native interface: Arg is what Insert and
// SetValue take, Result what the readers give. Narrow integers keep their
// low bits and read back zero-extended; single floats round to the nearest
// float and widen on reading.
template<class V>
struct ValueForm
{
	static_assert(std::is_integral_v<V>, "integer value layouts only");
	using Arg = unsigned int;
	using Result = unsigned int;
	static V Store(Arg value) { return V(value); }
	static Result Read(V value) { return Result(value); }
};

template<>
struct ValueForm<float>
{
	using Arg = double;
	using Result = double;
	static float Store(double value) { return float(value); }
	static double Read(float value) { return value; }
};

template<>
struct ValueForm<double>
{
	using Arg = double;
	using Result = double;
	static double Store(double value) { return value; }
	static double Read(double value) { return value; }
};

template<>
struct ValueForm<DObject*>
{
	using Arg = DObject*;
	using Result = DObject*;
	static DObject* Store(DObject* value) { return value; }
	static DObject* Read(DObject* value) { return value; }
};

template<>
struct ValueForm<void*>
{
	using Arg = void*;
	using Result = void*;
	static void* Store(void* value) { return value; }
	static void* Read(void* value) { return value; }
};

template<>
struct ValueForm<FString>
{
	using Arg = const FString&;
	using Result = FString;
	static const FString& Store(const FString& value) { return value; }
	static const FString& Read(const FString& value) { return value; }
};

}

template<class K, class V>
class FNMap
{
public:
	using KeyType = K;
	using ValueType = V;
	using Table = TMap<K, V>;
	using Entry = typename Table::Pair;
	// Strings are passed by reference and copied only into the map.
	using KeyArg = std::conditional_t<std::is_same_v<K, FString>, const FString&, unsigned int>;
	using ValueArg = typename FNMapDetail::ValueForm<V>::Arg;
	using Result = typename FNMapDetail::ValueForm<V>::Result;
	static constexpr bool ObjectValues = std::is_same_v<V, DObject*>;
	static constexpr bool StringValues = std::is_same_v<V, FString>;
	static constexpr bool StringKeys = std::is_same_v<K, FString>;

	FNMap() : Info(new FNMapInfo(this)) {}
	// The record lets go of the map before the entries go, so that iterators
	// holding it see a dead map from here on.
	~FNMap()
	{
		if (Info != nullptr)
		{
			Info->Owner = nullptr;
			FNMapInfo::Release(Info);
		}
	}
	FNMap(const FNMap&) = delete;
	FNMap& operator=(const FNMap&) = delete;

	Table Map;
	FNMapInfo* Info;
};

template<class K, class V>
class FNMapIterator
{
public:
	using MapType = FNMap<K, V>;
	using Table = typename MapType::Table;
	using Entry = typename MapType::Entry;

	// Where the walk continues: the next used node of the map's table. It is
	// only touched while the iterator is live, when the table is the one it
	// was made over.
	struct Cursor
	{
		Table* Map;
		typename Table::iterator Next;
	};

	FNMapIterator() = default;
	~FNMapIterator()
	{
		delete Position;
		FNMapInfo::Release(Info);
	}
	FNMapIterator(const FNMapIterator&) = delete;
	FNMapIterator& operator=(const FNMapIterator&) = delete;

	// Attached to a map that still exists and has not changed since.
	bool IsLive() const
	{
		return Position != nullptr && Info != nullptr && Info->Owner != nullptr && Info->Revision == Revision;
	}

	// Before the first entry of the map the record belongs to.
	void Restart()
	{
		delete Position;
		Table* table = &static_cast<MapType*>(Info->Owner)->Map;
		Position = new Cursor{ table, table->begin() };
		Revision = Info->Revision;
		Current = nullptr;
	}

	FNMapInfo* Info = nullptr;
	Cursor* Position = nullptr;
	Entry* Current = nullptr;
	int32_t Revision = 0;
};

// Key kind "I32_" or "Str_", value kind "I8" to "Str".
using FMap_I32_I8 = FNMap<uint32_t, uint8_t>;
using FMap_I32_I16 = FNMap<uint32_t, uint16_t>;
using FMap_I32_I32 = FNMap<uint32_t, uint32_t>;
using FMap_I32_F32 = FNMap<uint32_t, float>;
using FMap_I32_F64 = FNMap<uint32_t, double>;
using FMap_I32_Obj = FNMap<uint32_t, DObject*>;
using FMap_I32_Ptr = FNMap<uint32_t, void*>;
using FMap_I32_Str = FNMap<uint32_t, FString>;
using FMap_Str_I8 = FNMap<FString, uint8_t>;
using FMap_Str_I16 = FNMap<FString, uint16_t>;
using FMap_Str_I32 = FNMap<FString, uint32_t>;
using FMap_Str_F32 = FNMap<FString, float>;
using FMap_Str_F64 = FNMap<FString, double>;
using FMap_Str_Obj = FNMap<FString, DObject*>;
using FMap_Str_Ptr = FNMap<FString, void*>;
using FMap_Str_Str = FNMap<FString, FString>;

using FMapIterator_I32_I8 = FNMapIterator<uint32_t, uint8_t>;
using FMapIterator_I32_I16 = FNMapIterator<uint32_t, uint16_t>;
using FMapIterator_I32_I32 = FNMapIterator<uint32_t, uint32_t>;
using FMapIterator_I32_F32 = FNMapIterator<uint32_t, float>;
using FMapIterator_I32_F64 = FNMapIterator<uint32_t, double>;
using FMapIterator_I32_Obj = FNMapIterator<uint32_t, DObject*>;
using FMapIterator_I32_Ptr = FNMapIterator<uint32_t, void*>;
using FMapIterator_I32_Str = FNMapIterator<uint32_t, FString>;
using FMapIterator_Str_I8 = FNMapIterator<FString, uint8_t>;
using FMapIterator_Str_I16 = FNMapIterator<FString, uint16_t>;
using FMapIterator_Str_I32 = FNMapIterator<FString, uint32_t>;
using FMapIterator_Str_F32 = FNMapIterator<FString, float>;
using FMapIterator_Str_F64 = FNMapIterator<FString, double>;
using FMapIterator_Str_Obj = FNMapIterator<FString, DObject*>;
using FMapIterator_Str_Ptr = FNMapIterator<FString, void*>;
using FMapIterator_Str_Str = FNMapIterator<FString, FString>;

// The map and iterator types give their values 32 bytes; every layout fits.
static_assert(sizeof(FMap_Str_Str) == 32 && sizeof(FMap_I32_I8) == 32, "a map value is 32 bytes");
static_assert(sizeof(FMapIterator_Str_Str) == 32 && sizeof(FMapIterator_I32_I8) == 32, "an iterator value is 32 bytes");

// ---------------------------------------------------------------------------
// The collector's view of object values.

namespace FNMapDetail
{

// The write barrier for every value a map holds, before an operation that
// moves values into a map the collector may already have marked. The barrier
// only acts while marking, so outside that state the walk is skipped: long
// runs of inserts stay linear.
template<class M>
void BarrierValues(M* map)
{
	if constexpr (M::ObjectValues)
	{
		if (GC::State != CollectorState::Propagate)
		{
			return;
		}
		for (auto& entry : map->Map)
		{
			GC::WriteBarrier(entry.Value);
		}
	}
}

template<class M>
void BarrierValue([[maybe_unused]] typename M::ValueArg value)
{
	if constexpr (M::ObjectValues)
	{
		GC::WriteBarrier(value);
	}
}

// A destroyed object reads as null and is dropped from its node for good.
template<class M>
typename M::Result ReadStored(typename M::ValueType& stored)
{
	if constexpr (M::ObjectValues)
	{
		return GC::ReadBarrier(stored);
	}
	else
	{
		return FNMapDetail::ValueForm<typename M::ValueType>::Read(stored);
	}
}

}

// ---------------------------------------------------------------------------
// Map methods, direct entries. They do not test their map arguments.

template<class M>
void MapCopy(M* self, M* other)
{
	FNMapDetail::BarrierValues(other);
	// The table of a map copied onto itself would be freed before it is read.
	if (self != other)
	{
		self->Map = other->Map;
	}
	self->Info->Changed();
}

template<class M>
void MapMove(M* self, M* other)
{
	FNMapDetail::BarrierValues(other);
	if (self != other)
	{
		self->Map = std::move(other->Map);
	}
	self->Info->Changed();
	other->Info->Changed();
}

template<class M>
void MapSwap(M* self, M* other)
{
	FNMapDetail::BarrierValues(other);
	FNMapDetail::BarrierValues(self);
	self->Map.Swap(other->Map);
	self->Info->Changed();
	other->Info->Changed();
}

template<class M>
void MapClear(M* self)
{
	FNMapDetail::BarrierValues(self);
	self->Map.Clear();
	self->Info->Changed();
}

template<class M>
unsigned int MapCountUsed(M* self)
{
	return self->Map.CountUsed();
}

template<class M>
int MapCheckKey(M* self, typename M::KeyArg key)
{
	return self->Map.CheckKey(key) != nullptr;
}

template<class M>
void MapInsert(M* self, typename M::KeyArg key, typename M::ValueArg value)
{
	VMCheckMapRoom(self->Map, key);
	FNMapDetail::BarrierValues(self);
	FNMapDetail::BarrierValue<M>(value);
	self->Map.Insert(key, FNMapDetail::ValueForm<typename M::ValueType>::Store(value));
	self->Info->Changed();
}

template<class M>
void MapInsertNew(M* self, typename M::KeyArg key)
{
	VMCheckMapRoom(self->Map, key);
	FNMapDetail::BarrierValues(self);
	self->Map.Insert(key, typename M::ValueType());
	self->Info->Changed();
}

template<class M>
void MapRemove(M* self, typename M::KeyArg key)
{
	self->Map.Remove(key);
	self->Info->Changed();
}

// The stored value of a present key; an absent key is added with the
// default value, which only then changes the map.
template<class M>
typename M::ValueType& MapGetStored(M* self, typename M::KeyArg key)
{
	if (auto* stored = self->Map.CheckKey(key))
	{
		return *stored;
	}
	VMCheckMapRoom(self->Map, key);
	typename M::ValueType& added = self->Map[key];
	self->Info->Changed();
	return added;
}

template<class M>
typename M::Result MapGet(M* self, typename M::KeyArg key)
{
	return FNMapDetail::ReadStored<M>(MapGetStored(self, key));
}

template<class M>
typename M::Result MapGetIfExists(M* self, typename M::KeyArg key)
{
	auto* stored = self->Map.CheckKey(key);
	return stored != nullptr ? FNMapDetail::ReadStored<M>(*stored) : typename M::Result();
}

template<class M>
typename M::Result MapCheckValue(M* self, typename M::KeyArg key, int& found)
{
	auto* stored = self->Map.CheckKey(key);
	found = stored != nullptr;
	return stored != nullptr ? FNMapDetail::ReadStored<M>(*stored) : typename M::Result();
}

template<class M>
void MapGetString(M* self, typename M::KeyArg key, FString& out)
{
	out = MapGetStored(self, key);
}

template<class M>
void MapGetIfExistsString(M* self, typename M::KeyArg key, FString& out)
{
	auto* stored = self->Map.CheckKey(key);
	out = stored != nullptr ? *stored : FString();
}

template<class M>
void MapCheckValueString(M* self, typename M::KeyArg key, FString& out, int& found)
{
	auto* stored = self->Map.CheckKey(key);
	found = stored != nullptr;
	out = stored != nullptr ? *stored : FString();
}

// ---------------------------------------------------------------------------
// Iterator methods, direct entries. Refusals abort the script with the
// string formatter's reason, which is what scripts have always seen.

namespace FNMapDetail
{
// The parts of the iterator methods that do not depend on the layout, kept
// out of line so that the sixteen layouts share them (map_types.cpp).

// Makes `held` the iterator's reference to `info`, letting go of the one it
// had; true when the record's map still exists.
bool AttachIterator(FNMapInfo*& held, FNMapInfo* info);

// Aborts the script unless the iterator stands on an entry (first test) of
// a map that has not changed since (second test).
void CheckIteratorEntry(bool onEntry, bool live, const char* method);
}

template<class I>
int MapIteratorInit(I* self, typename I::MapType* map)
{
	if (!FNMapDetail::AttachIterator(self->Info, map->Info))
	{
		return 0;
	}
	self->Restart();
	return 1;
}

template<class I>
int MapIteratorReInit(I* self)
{
	if (self->Info == nullptr || self->Info->Owner == nullptr)
	{
		return 0;
	}
	self->Restart();
	return 1;
}

template<class I>
int MapIteratorValid(I* self)
{
	return self->Current != nullptr && self->IsLive();
}

template<class I>
int MapIteratorNext(I* self)
{
	if (!self->IsLive())
	{
		ThrowAbortException(X_FORMAT_ERROR, "MapIterator::Next called from invalid iterator");
	}
	self->Current = nullptr;
	auto* cursor = self->Position;
	if (cursor->Next == cursor->Map->end())
	{
		return 0;
	}
	self->Current = &*cursor->Next;
	++cursor->Next;
	return 1;
}

namespace FNMapDetail
{
// The tests of every reader and of SetValue, in this order, before the
// current entry is touched.
template<class I>
typename I::Entry* CheckedEntry(I* self, const char* method)
{
	CheckIteratorEntry(self->Current != nullptr, self->IsLive(), method);
	return self->Current;
}
}

template<class I>
unsigned int MapIteratorGetKey(I* self)
{
	return FNMapDetail::CheckedEntry(self, "GetKey")->Key;
}

template<class I>
void MapIteratorGetKeyString(I* self, FString& out)
{
	out = FNMapDetail::CheckedEntry(self, "GetKey")->Key;
}

template<class I>
typename I::MapType::Result MapIteratorGetValue(I* self)
{
	return FNMapDetail::ReadStored<typename I::MapType>(FNMapDetail::CheckedEntry(self, "GetValue")->Value);
}

template<class I>
void MapIteratorGetValueString(I* self, FString& out)
{
	out = FNMapDetail::CheckedEntry(self, "GetValue")->Value;
}

// Changes a value only: the map's keys and revision stay, so the walk goes on.
template<class I>
void MapIteratorSetValue(I* self, typename I::MapType::ValueArg value)
{
	using M = typename I::MapType;
	auto* entry = FNMapDetail::CheckedEntry(self, "SetValue");
	if constexpr (M::ObjectValues)
	{
		GC::WriteBarrier(entry->Value);
		GC::WriteBarrier(value);
	}
	entry->Value = FNMapDetail::ValueForm<typename M::ValueType>::Store(value);
}
