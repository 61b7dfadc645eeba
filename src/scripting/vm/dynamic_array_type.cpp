#include "scripting/vm/dynamic_array_type.h"

#include <cstring>
#include <new>

#include "utility/engine_errors.h"
#include "utility/allocator.h"
#include "objects/serializer.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{

// The bytes of any dynamic array, whatever its element: TArray's layout.
struct FArrayBytes
{
	uint8_t* Array;
	unsigned Count;
	unsigned Most;
};
static_assert(sizeof(FArrayBytes) == sizeof(TArray<uint8_t>), "a dynamic array value is a TArray");

FArrayBytes* ArrayAt(void* addr)
{
	return static_cast<FArrayBytes*>(addr);
}

const FArrayBytes* ArrayAt(const void* addr)
{
	return static_cast<const FArrayBytes*>(addr);
}

struct FOverride
{
	ENamedName Name;
	bool TakesIndex;   // Insert: an index before the element
	bool ReturnsIndex; // Find and Push answer an index
	uint32_t Flags;
};

// Declared with the array's own element type, so the compiler checks and
// converts the element argument; the implementations are the backing
// struct's natives, which take the storage form.
constexpr FOverride Overrides[] = {
	{ NAME_Find, false, true, VARF_Method | VARF_Native | VARF_ReadOnly },
	{ NAME_Push, false, true, VARF_Method | VARF_Native },
	{ NAME_Insert, true, false, VARF_Method | VARF_Native },
};

VMFunction* NativeMethod(PStruct* backing, FName name)
{
	const NativeFunctionRecord* record = FindFunction(backing, name.GetChars());
	if (record == nullptr || record->Variable == nullptr)
	{
		return nullptr;
	}
	return *record->Variable;
}

// The backing struct's name for the element's storage layout.
FString BackingName(const PType* element)
{
	FString name;
	switch (element->RegType)
	{
	case REGT_INT:
		name.Format("DynArray_I%u", element->Size * 8);
		break;
	case REGT_FLOAT:
		name.Format("DynArray_F%u", element->Size * 8);
		break;
	case REGT_STRING:
		name = "DynArray_String";
		break;
	case REGT_POINTER:
		name = element->isObjectPointer() ? "DynArray_Obj" : "DynArray_Ptr";
		break;
	default:
		I_Error("Unsupported dynamic array requested");
	}
	return name;
}

}

PDynArray::PDynArray(PType* element, PStruct* backing) : PCompoundType(1, 1), Element(element), BackingStruct(backing)
{
	DescriptionText.Format("DynArray<%s>", element->DescriptiveName());
	Size = sizeof(FArrayBytes);
	Align = alignof(FArrayBytes);

	PType* self = NewPointer(BackingStruct, false);
	for (const FOverride& method : Overrides)
	{
		auto* function = new PFunction(BackingStruct, method.Name);
		TArray<PType*> results;
		TArray<PType*> args;
		TArray<uint32_t> argFlags;
		TArray<FName> argNames;
		if (method.ReturnsIndex)
		{
			results.Push(BuiltinInt32);
		}
		args.Push(self);
		argFlags.Push(VARF_Implicit | VARF_ReadOnly);
		argNames.Push(NAME_self);
		if (method.TakesIndex)
		{
			args.Push(BuiltinInt32);
			argFlags.Push(0);
			argNames.Push(NAME_Index);
		}
		args.Push(Element);
		argFlags.Push(0);
		argNames.Push(NAME_Item);
		function->AddVariant(NewPrototype(results, args), argFlags, argNames, NativeMethod(BackingStruct, method.Name),
			int(method.Flags), 0xF);
		function->Release();
		MethodOverrides.Insert(method.Name, function);
	}
}

PDynArray::~PDynArray()
{
	for (auto& pair : MethodOverrides)
	{
		delete pair.Value;
	}
}

bool PDynArray::IsMatch(intptr_t id1, intptr_t id2) const
{
	return reinterpret_cast<PType*>(id1) == Element && id2 == 0;
}

void PDynArray::GetTypeIDs(intptr_t& id1, intptr_t& id2) const
{
	id1 = reinterpret_cast<intptr_t>(Element);
	id2 = 0;
}

void PDynArray::SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special)
{
	if (base != nullptr)
	{
		new (static_cast<uint8_t*>(base) + offset) FArrayBytes{ nullptr, 0, 0 };
	}
	if (special != nullptr)
	{
		special->Push(std::make_pair(static_cast<const PType*>(this), offset));
	}
}

void PDynArray::SetPointerArray(void*, unsigned offset, FDynArrayPointerList* list)
{
	if (list != nullptr && Element->isObjectPointer())
	{
		list->Push(std::make_pair(size_t(offset), this));
	}
}

void PDynArray::InitializeValue(void* addr, const void* def) const
{
	FArrayBytes* array = ArrayAt(addr);
	const FArrayBytes* source = def != nullptr ? ArrayAt(def) : nullptr;
	if (source == nullptr || source->Count == 0)
	{
		*array = { nullptr, 0, 0 };
		return;
	}
	const unsigned count = source->Count;
	array->Array = static_cast<uint8_t*>(M_Malloc(size_t(count) * Element->Size));
	array->Count = array->Most = count;
	if (Element->RegType == REGT_STRING)
	{
		auto* strings = reinterpret_cast<FString*>(array->Array);
		const auto* sourceStrings = reinterpret_cast<const FString*>(source->Array);
		for (unsigned i = 0; i < count; i++)
		{
			new (&strings[i]) FString(sourceStrings[i]);
		}
	}
	else
	{
		memcpy(array->Array, source->Array, size_t(count) * Element->Size);
	}
}

void PDynArray::DestroyValue(void* addr) const
{
	FArrayBytes* array = ArrayAt(addr);
	if (array->Array != nullptr)
	{
		if (Element->RegType == REGT_STRING)
		{
			auto* strings = reinterpret_cast<FString*>(array->Array);
			for (unsigned i = 0; i < array->Count; i++)
			{
				strings[i].~FString();
			}
		}
		M_Free(array->Array);
	}
	*array = { nullptr, 0, 0 };
}

void PDynArray::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	const FArrayBytes* array = ArrayAt(addr);
	// An empty array under a key leaves no member; reading then finds none.
	if (key != nullptr && array->Count == 0)
	{
		return;
	}
	if (ar.BeginArray(key))
	{
		for (unsigned i = 0; i < array->Count; i++)
		{
			Element->WriteValue(ar, nullptr, array->Array + size_t(i) * Element->Size);
		}
		ar.EndArray();
	}
}

bool PDynArray::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	DestroyValue(addr);
	if (!ar.BeginArray(key))
	{
		return false;
	}
	FArrayBytes* array = ArrayAt(addr);
	const unsigned count = ar.ArraySize();
	bool readAny = false;
	if (count > 0)
	{
		array->Array = static_cast<uint8_t*>(M_Calloc(count, Element->Size));
		array->Count = array->Most = count;
		for (unsigned i = 0; i < count; i++)
		{
			uint8_t* element = array->Array + size_t(i) * Element->Size;
			if (Element->RegType == REGT_STRING)
			{
				new (element) FString;
			}
			readAny |= Element->ReadValue(ar, nullptr, element);
		}
	}
	ar.EndArray();
	return readAny;
}

PDynArray* NewDynArray(PType* element)
{
	if (element == nullptr)
	{
		I_Error("Unsupported dynamic array requested");
	}
	const auto id1 = reinterpret_cast<intptr_t>(element);
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_DynArray, id1, 0, &bucket))
	{
		return static_cast<PDynArray*>(found);
	}

	const FString name = BackingName(element);
	PStruct* backing = NewStruct(FName(name.GetChars()), nullptr, true, 0);
	// Elements of other sizes (the vector structs, 8-byte integers) have a
	// backing name but no natives: their methods could not be called.
	for (const FOverride& method : Overrides)
	{
		if (FindFunction(backing, FName(method.Name).GetChars()) == nullptr)
		{
			I_Error("Unsupported dynamic array requested");
		}
	}

	auto* array = new PDynArray(element, backing);
	GlobalTypeTable.AddType(array, NAME_DynArray, id1, 0, bucket);
	return array;
}
