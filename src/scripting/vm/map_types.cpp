#include "scripting/vm/map_types.h"

#include <cstring>
#include <new>

#include "objects/garbage_collector.h"
#include "utility/engine_errors.h"
#include "scripting/vm/script_maps.h"
#include "objects/serializer.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/resource_hooks.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{

constexpr uint32_t MethodFlags = VARF_Method | VARF_Native;
constexpr uint32_t ReadOnlyMethodFlags = MethodFlags | VARF_ReadOnly;
constexpr uint32_t SelfArgumentFlags = VARF_ReadOnly | VARF_Implicit;
constexpr int MethodUseFlags = 0xF;

constexpr int StringKeyKind = 8;
constexpr int ObjectValueKind = 5;

template<class M, class I>
struct MapVariant
{
	using Map = M;
	using Iterator = I;
};

// Calls visit with the map and iterator layout of a backing kind.
template<class Visit>
void VisitVariant(int kind, Visit&& visit)
{
	switch (kind)
	{
	case 0: visit(MapVariant<FMap_I32_I8, FMapIterator_I32_I8>()); break;
	case 1: visit(MapVariant<FMap_I32_I16, FMapIterator_I32_I16>()); break;
	case 2: visit(MapVariant<FMap_I32_I32, FMapIterator_I32_I32>()); break;
	case 3: visit(MapVariant<FMap_I32_F32, FMapIterator_I32_F32>()); break;
	case 4: visit(MapVariant<FMap_I32_F64, FMapIterator_I32_F64>()); break;
	case 5: visit(MapVariant<FMap_I32_Obj, FMapIterator_I32_Obj>()); break;
	case 6: visit(MapVariant<FMap_I32_Ptr, FMapIterator_I32_Ptr>()); break;
	case 7: visit(MapVariant<FMap_I32_Str, FMapIterator_I32_Str>()); break;
	case 8: visit(MapVariant<FMap_Str_I8, FMapIterator_Str_I8>()); break;
	case 9: visit(MapVariant<FMap_Str_I16, FMapIterator_Str_I16>()); break;
	case 10: visit(MapVariant<FMap_Str_I32, FMapIterator_Str_I32>()); break;
	case 11: visit(MapVariant<FMap_Str_F32, FMapIterator_Str_F32>()); break;
	case 12: visit(MapVariant<FMap_Str_F64, FMapIterator_Str_F64>()); break;
	case 13: visit(MapVariant<FMap_Str_Obj, FMapIterator_Str_Obj>()); break;
	case 14: visit(MapVariant<FMap_Str_Ptr, FMapIterator_Str_Ptr>()); break;
	case 15: visit(MapVariant<FMap_Str_Str, FMapIterator_Str_Str>()); break;
	default: I_Error("Unsupported map requested");
	}
}

// ---------------------------------------------------------------------------
// Integer keys in savegames: member names are text, so keys whose numbers
// mean nothing in another session (names, sounds, textures) are saved by
// what they stand for.

void IntegerKeyText(const PType* keyType, uint32_t key, FString& text)
{
	if (keyType == BuiltinName)
	{
		text = FName(ENamedName(key)).GetChars();
	}
	else if (keyType == BuiltinSound)
	{
		const int id = int(key);
		text = id >= 1 ? ScriptSoundName(id).GetChars() : "";
	}
	else if (keyType == BuiltinTextureID)
	{
		const int id = int(key);
		if (id < 0)
		{
			text = "invalid";
		}
		else if (ScriptResourceHooks.TextureKeyText == nullptr || !ScriptResourceHooks.TextureKeyText(id, text))
		{
			text = "null";
		}
	}
	else
	{
		text.Format("%u", key);
	}
}

bool IntegerKeyFromText(const PType* keyType, const char* name, uint32_t& key)
{
	if (keyType == BuiltinName)
	{
		key = uint32_t(FName(name).GetIndex());
		return true;
	}
	if (keyType == BuiltinSound)
	{
		key = uint32_t(ScriptFindSound(name));
		return true;
	}
	const FString text = name;
	if (keyType == BuiltinTextureID)
	{
		if (text.Compare("invalid") == 0)
		{
			key = uint32_t(-1);
			return true;
		}
		if (text.Compare("null") == 0)
		{
			key = 0;
			return true;
		}
		return ScriptResourceHooks.TextureKeyFromText != nullptr && ScriptResourceHooks.TextureKeyFromText(text, key);
	}
	if (!text.IsInt())
	{
		return false;
	}
	key = uint32_t(text.ToULong(0));
	return true;
}

template<class M>
void WriteEntries(const PMap& type, FSerializer& ar, const M& map)
{
	FString keyText;
	for (const auto& entry : map.Map)
	{
		if constexpr (M::StringKeys)
		{
			type.MapValueType->WriteValue(ar, entry.Key.GetChars(), &entry.Value);
		}
		else
		{
			IntegerKeyText(type.MapKeyType, entry.Key, keyText);
			type.MapValueType->WriteValue(ar, keyText.GetChars(), &entry.Value);
		}
	}
}

// Reads members into the map until one fails; what was read stays.
template<class M>
bool ReadEntries(const PMap& type, FSerializer& ar, M& map)
{
	while (const char* name = ar.GetKey())
	{
		typename M::ValueType* slot;
		if constexpr (M::StringKeys)
		{
			slot = &map.Map[FString(name)];
		}
		else
		{
			uint32_t key;
			if (!IntegerKeyFromText(type.MapKeyType, name, key))
			{
				return false;
			}
			slot = &map.Map[key];
		}
		if constexpr (M::StringValues)
		{
			*slot = "";
		}
		if (!type.MapValueType->ReadValue(ar, nullptr, slot))
		{
			return false;
		}
	}
	return true;
}

}

// ---------------------------------------------------------------------------
// Backing structs

int PMapBackingClass(PType* keyType, PType* valueType, FString& name)
{
	if (keyType == nullptr || valueType == nullptr)
	{
		I_Error("Unsupported map requested");
	}
	int kind;
	if (keyType->RegType == REGT_STRING)
	{
		name += "Str_";
		kind = StringKeyKind;
	}
	else if (keyType->RegType == REGT_INT && keyType->Size == 4)
	{
		name += "I32_";
		kind = 0;
	}
	else
	{
		I_Error("Unsupported map requested");
	}

	// Only widths that have a storage layout: an 8-byte integer would land on
	// the layout of 8-byte floats, and a float vector on that of single
	// floats, and either would be stored into slots too small for it.
	switch (valueType->RegType)
	{
	case REGT_INT:
		if (valueType->Size != 1 && valueType->Size != 2 && valueType->Size != 4)
		{
			I_Error("Unsupported map requested");
		}
		name.AppendFormat("I%u", valueType->Size * 8);
		return kind + int(valueType->Size / 2);
	case REGT_FLOAT:
		if (valueType->Size != 4 && valueType->Size != 8)
		{
			I_Error("Unsupported map requested");
		}
		name.AppendFormat("F%u", valueType->Size * 8);
		return kind + (valueType->Size == 8 ? 4 : 3);
	case REGT_STRING:
		name += "Str";
		return kind + 7;
	case REGT_POINTER:
		if (valueType->isObjectPointer())
		{
			name += "Obj";
			return kind + ObjectValueKind;
		}
		name += "Ptr";
		return kind + 6;
	default:
		I_Error("Unsupported map requested");
	}
}

namespace
{
template<class Type>
Type* FindOrMakeMapType(FName typeKind, const char* namePrefix, PType* keyType, PType* valueType)
{
	const auto id1 = reinterpret_cast<intptr_t>(keyType);
	const auto id2 = reinterpret_cast<intptr_t>(valueType);
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(typeKind, id1, id2, &bucket))
	{
		return static_cast<Type*>(found);
	}
	FString backingName = namePrefix;
	const int kind = PMapBackingClass(keyType, valueType, backingName);
	PStruct* backing = NewStruct(FName(backingName), nullptr, true, 0);
	auto* type = new Type(keyType, valueType, backing, kind);
	GlobalTypeTable.AddType(type, typeKind, id1, id2, bucket);
	return type;
}
}

PMap* NewMap(PType* keyType, PType* valueType)
{
	return FindOrMakeMapType<PMap>(NAME_Map, "Map_", keyType, valueType);
}

PMapIterator* NewMapIterator(PType* keyType, PType* valueType)
{
	return FindOrMakeMapType<PMapIterator>(NAME_MapIterator, "MapIterator_", keyType, valueType);
}

// ---------------------------------------------------------------------------
// Shared by maps and iterators

PMapContainerType::PMapContainerType(const char* typeName, PType* keyType, PType* valueType, PStruct* backing, int kind)
	: PCompoundType(1, 1), MapKeyType(keyType), MapValueType(valueType), BackingStruct(backing), BackingKind(kind)
{
	DescriptionText.Format("%s<%s, %s>", typeName, keyType->DescriptiveName(), valueType->DescriptiveName());
	Size = 32;
	Align = 8;
}

PMapContainerType::~PMapContainerType()
{
	for (auto& pair : MethodOverrides)
	{
		delete pair.Value;
	}
}

bool PMapContainerType::IsMatch(intptr_t id1, intptr_t id2) const
{
	return reinterpret_cast<PType*>(id1) == MapKeyType && reinterpret_cast<PType*>(id2) == MapValueType;
}

void PMapContainerType::GetTypeIDs(intptr_t& id1, intptr_t& id2) const
{
	id1 = reinterpret_cast<intptr_t>(MapKeyType);
	id2 = reinterpret_cast<intptr_t>(MapValueType);
}

void PMapContainerType::AddMethodOverride(const MethodEntry& method)
{
	auto* function = new PFunction(BackingStruct, FName(method.Name));
	function->Release();

	TArray<PType*> results;
	TArray<PType*> arguments;
	TArray<uint32_t> argumentFlags;
	TArray<FName> argumentNames;
	arguments.Push(NewPointer(BackingStruct, false));
	argumentFlags.Push(SelfArgumentFlags);
	argumentNames.Push(NAME_self);
	for (PType* result : method.Results)
	{
		if (result != nullptr)
		{
			results.Push(result);
		}
	}
	for (int i = 0; i < 2; ++i)
	{
		if (method.Arguments[i] != nullptr)
		{
			arguments.Push(method.Arguments[i]);
			argumentFlags.Push(method.ArgumentFlags[i]);
			argumentNames.Push(FName(method.ArgumentNames[i]));
		}
	}

	// Natives are registered before any type is made; a build that did not
	// gather them yet gets declarations without an implementation.
	const NativeFunctionRecord* record = FindFunction(BackingStruct, method.Name);
	VMFunction* implementation = record != nullptr && record->Variable != nullptr ? *record->Variable : nullptr;
	function->AddVariant(NewPrototype(results, arguments), argumentFlags, argumentNames, implementation,
		int(method.Flags), MethodUseFlags);
	MethodOverrides.Insert(function->Name, function);
}

// ---------------------------------------------------------------------------
// PMap

PMap::PMap(PType* keyType, PType* valueType, PStruct* backing, int kind)
	: PMapContainerType("Map", keyType, valueType, backing, kind)
{
	const MethodEntry methods[] = {
		{ "Get", { valueType }, { keyType }, { "Key" }, MethodFlags },
		{ "GetIfExists", { valueType }, { keyType }, { "Key" }, ReadOnlyMethodFlags },
		{ "CheckKey", { BuiltinBool }, { keyType }, { "Key" }, ReadOnlyMethodFlags },
		{ "CheckValue", { valueType, BuiltinBool }, { keyType }, { "Key" }, ReadOnlyMethodFlags },
		{ "Insert", {}, { keyType, valueType }, { "Key", "Value" }, MethodFlags },
		{ "InsertNew", {}, { keyType }, { "Key" }, MethodFlags },
		{ "Remove", {}, { keyType }, { "Key" }, MethodFlags },
	};
	for (const MethodEntry& method : methods)
	{
		AddMethodOverride(method);
	}
}

// Class defaults hold empty maps, so instances start empty; a copy of an
// instance's fields (the undo of a prediction) takes the entries along.
void PMap::InitializeValue(void* addr, const void* def) const
{
	VisitVariant(BackingKind, [addr, def](auto variant) {
		using Map = typename decltype(variant)::Map;
		auto* map = ::new (addr) Map();
		if (def != nullptr)
		{
			map->Map = static_cast<const Map*>(def)->Map;
		}
	});
}

// The bytes are zeroed afterwards, so destroying twice frees nothing twice.
void PMap::DestroyValue(void* addr) const
{
	VisitVariant(BackingKind, [addr](auto variant) {
		using Map = typename decltype(variant)::Map;
		static_cast<Map*>(addr)->~Map();
		memset(addr, 0, sizeof(Map));
	});
}

// The list is checked first: a map built for a caller that cannot record it
// would never be destroyed.
void PMap::SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special)
{
	if (special == nullptr)
	{
		I_Error("null special");
	}
	if (base != nullptr)
	{
		InitializeValue(static_cast<uint8_t*>(base) + offset, nullptr);
	}
	special->Push({ this, offset });
}

void PMap::SetPointerMap(void*, unsigned offset, FMapPointerList* list)
{
	if (list != nullptr && MapValueType->isObjectPointer())
	{
		list->Push({ offset, this });
	}
}

void PMap::MarkObjectValues(void* addr) const
{
	if (BackingKind == ObjectValueKind)
	{
		for (auto& entry : static_cast<FMap_I32_Obj*>(addr)->Map)
		{
			GC::Mark(&entry.Value);
		}
	}
	else if (BackingKind == StringKeyKind + ObjectValueKind)
	{
		for (auto& entry : static_cast<FMap_Str_Obj*>(addr)->Map)
		{
			GC::Mark(&entry.Value);
		}
	}
}

void PMap::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	if (!ar.BeginObject(key))
	{
		return;
	}
	VisitVariant(BackingKind, [&](auto variant) {
		WriteEntries(*this, ar, *static_cast<const typename decltype(variant)::Map*>(addr));
	});
	ar.EndObject();
}

bool PMap::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	DestroyValue(addr);
	InitializeValue(addr, nullptr);
	if (!ar.BeginObject(key))
	{
		return false;
	}
	bool complete = false;
	VisitVariant(BackingKind, [&](auto variant) {
		complete = ReadEntries(*this, ar, *static_cast<typename decltype(variant)::Map*>(addr));
	});
	ar.EndObject();
	return complete;
}

// ---------------------------------------------------------------------------
// PMapIterator

PMapIterator::PMapIterator(PType* keyType, PType* valueType, PStruct* backing, int kind)
	: PMapContainerType("MapIterator", keyType, valueType, backing, kind)
{
	// Init takes the map by reference, typed by the iterator's own key and
	// value types: a map keyed by Name shares the int layout but is a type of
	// its own, which no declaration on the shared struct could name.
	const MethodEntry methods[] = {
		{ "Init", { BuiltinBool }, { NewPointer(NewMap(keyType, valueType)) }, { "other" }, MethodFlags, { VARF_Ref } },
		{ "GetKey", { keyType }, {}, {}, MethodFlags },
		{ "GetValue", { valueType }, {}, {}, MethodFlags },
		{ "SetValue", {}, { valueType }, { "Value" }, MethodFlags },
	};
	for (const MethodEntry& method : methods)
	{
		AddMethodOverride(method);
	}
}

// All-zero bytes are the detached iterator.
void PMapIterator::InitializeValue(void* addr, const void*) const
{
	VisitVariant(BackingKind, [addr](auto variant) { ::new (addr) typename decltype(variant)::Iterator(); });
}

void PMapIterator::DestroyValue(void* addr) const
{
	VisitVariant(BackingKind, [addr](auto variant) {
		using Iterator = typename decltype(variant)::Iterator;
		static_cast<Iterator*>(addr)->~Iterator();
		memset(addr, 0, sizeof(Iterator));
	});
}

void PMapIterator::SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special)
{
	if (special == nullptr)
	{
		I_Error("null special");
	}
	if (base != nullptr)
	{
		InitializeValue(static_cast<uint8_t*>(base) + offset, nullptr);
	}
	special->Push({ this, offset });
}

// A position in a table means nothing in another session: iterators are
// saved empty and come back detached.
void PMapIterator::WriteValue(FSerializer& ar, const char* key, const void*) const
{
	if (ar.BeginObject(key))
	{
		ar.EndObject();
	}
}

bool PMapIterator::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	DestroyValue(addr);
	InitializeValue(addr, nullptr);
	if (ar.BeginObject(key))
	{
		ar.EndObject();
	}
	return true;
}

// ---------------------------------------------------------------------------
// Shared by the iterator methods of every layout.

bool FNMapDetail::AttachIterator(FNMapInfo*& held, FNMapInfo* info)
{
	// Taken before the old reference goes: both may be the same record.
	if (info != nullptr)
	{
		info->AddRef();
	}
	FNMapInfo::Release(held);
	held = info;
	return info != nullptr && info->Owner != nullptr;
}

void FNMapDetail::CheckIteratorEntry(bool onEntry, bool live, const char* method)
{
	if (!onEntry)
	{
		ThrowAbortException(X_FORMAT_ERROR, "MapIterator::%s called from invalid position", method);
	}
	if (!live)
	{
		ThrowAbortException(X_FORMAT_ERROR, "MapIterator::%s called from invalid iterator", method);
	}
}
