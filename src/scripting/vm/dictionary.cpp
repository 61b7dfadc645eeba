#include "scripting/vm/dictionary.h"

#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "objects/serializer.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"

IMPLEMENT_CLASS_NAMED(Dictionary, "_Dictionary", false, false)

IMPLEMENT_CLASS_NAMED(DictionaryIterator, "_DictionaryIterator", false, true)
IMPLEMENT_POINTERS_START(DictionaryIterator)
IMPLEMENT_POINTER(Dict)
IMPLEMENT_POINTERS_END

void Dictionary::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	if (arc.isWriting())
	{
		Dictionary* self = this;
		::Serialize(arc, "dictionary", self, nullptr);
	}
	else if (arc.isReading())
	{
		Dictionary* loaded = nullptr;
		::Serialize(arc, "dictionary", loaded, nullptr);
		// The text is read into a fresh object and this one takes its map.
		// A saved "null" reads as no object at all: the dictionary is empty.
		Map.Clear();
		if (loaded != nullptr)
		{
			Map = std::move(loaded->Map);
			loaded->Destroy();
		}
	}
}

// ---------------------------------------------------------------------------
// DictionaryIterator

namespace
{
using MapType = Dictionary::MapType;

// TMap shows its nodes only through iterators that settle on the first used
// node at or after where they start. A node is in use exactly when starting
// at it and starting just past it settle in different places.
const MapType::Pair* EntryAt(MapType& map, unsigned index)
{
	if (index >= map.NodeCount())
	{
		return nullptr;
	}
	const MapType::iterator at(&map, index);
	if (at == MapType::iterator(&map, index + 1))
	{
		return nullptr;
	}
	return &*at;
}

// The node an iterator started at `from` settles on (which must not be the
// end): the last start that still settles there.
unsigned SettledIndex(MapType& map, unsigned from)
{
	const MapType::iterator settled(&map, from);
	unsigned low = from;
	unsigned high = map.NodeCount() - 1;
	while (low < high)
	{
		const unsigned middle = low + (high - low + 1) / 2;
		if (MapType::iterator(&map, middle) == settled)
		{
			low = middle;
		}
		else
		{
			high = middle - 1;
		}
	}
	return low;
}
}

void DictionaryIterator::Serialize(FSerializer& arc)
{
	if (arc.isWriting())
	{
		I_Error("Attempt to save pointer to unhandled type DictionaryIterator");
	}
}

void DictionaryIterator::init(Dictionary* dict)
{
	Dict = dict;
	GC::WriteBarrier(this, dict);
	Position = 0;
	PairIndex = -1;
}

bool DictionaryIterator::Next()
{
	Dictionary* dict = GC::ReadBarrier(Dict);
	if (dict == nullptr)
	{
		return false;
	}
	MapType& map = dict->Map;
	if (Position >= map.NodeCount() || MapType::iterator(&map, Position) == map.end())
	{
		if (Position < map.NodeCount())
		{
			Position = map.NodeCount();
		}
		return false;
	}
	const unsigned found = SettledIndex(map, Position);
	PairIndex = int(found);
	Position = found + 1;
	return true;
}

const Dictionary::MapType::Pair* DictionaryIterator::CurrentPair()
{
	Dictionary* dict = GC::ReadBarrier(Dict);
	if (dict == nullptr || PairIndex < 0)
	{
		return nullptr;
	}
	return EntryAt(dict->Map, unsigned(PairIndex));
}

// ---------------------------------------------------------------------------
// Natives. The records carry the class names with an underscore in front,
// which the native lookup drops, to reach the script types Dictionary and
// DictionaryIterator.

static Dictionary* Dict_Create()
{
	return Create<Dictionary>();
}

static void Dict_Insert(Dictionary* self, const FString& key, const FString& value)
{
	VMCheckMapRoom(self->Map, key);
	self->Map.Insert(key, value);
}

// Looked up without operator[], which would add the key.
static void Dict_At(Dictionary* self, const FString& key, FString* result)
{
	const FString* value = self->Map.CheckKey(key);
	*result = value != nullptr ? *value : FString();
}

static void Dict_ToString(Dictionary* self, FString* result)
{
	*result = DictionaryToString(*self);
}

static Dictionary* Dict_FromString(const FString& text)
{
	return DictionaryFromString(text);
}

static void Dict_Remove(Dictionary* self, const FString& key)
{
	self->Map.Remove(key);
}

static DictionaryIterator* DictIterator_Create(Dictionary* dict)
{
	auto* iterator = Create<DictionaryIterator>();
	iterator->init(dict);
	return iterator;
}

static int DictIterator_Next(DictionaryIterator* self)
{
	return self->Next();
}

static void DictIterator_Key(DictionaryIterator* self, FString* result)
{
	const auto* pair = self->CurrentPair();
	*result = pair != nullptr ? pair->Key : FString();
}

static void DictIterator_Value(DictionaryIterator* self, FString* result)
{
	const auto* pair = self->CurrentPair();
	*result = pair != nullptr ? pair->Value : FString();
}

VELMOR_NATIVE_DIRECT(_Dictionary, Create, Dict_Create)
{
	return NativeReturnPointer(ret, returnCount, Dict_Create());
}

VELMOR_NATIVE_DIRECT(_Dictionary, Insert, Dict_Insert)
{
	VELMOR_NATIVE_SELF(Dictionary);
	Dict_Insert(self, NativeStringParam(param, 1), NativeStringParam(param, 2));
	return 0;
}

VELMOR_NATIVE_DIRECT(_Dictionary, At, Dict_At)
{
	VELMOR_NATIVE_SELF(Dictionary);
	FString value;
	Dict_At(self, NativeStringParam(param, 1), &value);
	return NativeReturnString(ret, returnCount, value);
}

VELMOR_NATIVE_DIRECT(_Dictionary, ToString, Dict_ToString)
{
	VELMOR_NATIVE_SELF(Dictionary);
	FString text;
	Dict_ToString(self, &text);
	return NativeReturnString(ret, returnCount, text);
}

VELMOR_NATIVE_DIRECT(_Dictionary, FromString, Dict_FromString)
{
	return NativeReturnPointer(ret, returnCount, Dict_FromString(NativeStringParam(param, 0)));
}

VELMOR_NATIVE_DIRECT(_Dictionary, Remove, Dict_Remove)
{
	VELMOR_NATIVE_SELF(Dictionary);
	Dict_Remove(self, NativeStringParam(param, 1));
	return 0;
}

VELMOR_NATIVE_DIRECT(_DictionaryIterator, Create, DictIterator_Create)
{
	return NativeReturnPointer(ret, returnCount, DictIterator_Create(static_cast<Dictionary*>(param[0].a)));
}

VELMOR_NATIVE_DIRECT(_DictionaryIterator, Next, DictIterator_Next)
{
	VELMOR_NATIVE_SELF(DictionaryIterator);
	const bool found = DictIterator_Next(self);
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetInt(found);
	return 1;
}

VELMOR_NATIVE_DIRECT(_DictionaryIterator, Key, DictIterator_Key)
{
	VELMOR_NATIVE_SELF(DictionaryIterator);
	FString key;
	DictIterator_Key(self, &key);
	return NativeReturnString(ret, returnCount, key);
}

VELMOR_NATIVE_DIRECT(_DictionaryIterator, Value, DictIterator_Value)
{
	VELMOR_NATIVE_SELF(DictionaryIterator);
	FString value;
	DictIterator_Value(self, &value);
	return NativeReturnString(ret, returnCount, value);
}
