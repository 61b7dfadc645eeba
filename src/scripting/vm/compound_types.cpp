#include <cstdint>

#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "console/printf.h"
#include "objects/serializer.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"

PCompoundType::PCompoundType(unsigned int size, unsigned int align) : PType(size, align)
{
	DescriptionText = "CompoundType";
}

// ---------------------------------------------------------------------------
// Containers

PContainerType::PContainerType(FName name, PTypeBase* outer) : PCompoundType(1, 1), OuterScope(outer), ContainerName(name)
{
	Flags |= TYPEF_Container;
}

bool PContainerType::IsMatch(intptr_t id1, intptr_t id2) const
{
	return reinterpret_cast<PTypeBase*>(id1) == OuterScope && id2 == ContainerName.GetIndex();
}

void PContainerType::GetTypeIDs(intptr_t& id1, intptr_t& id2) const
{
	id1 = reinterpret_cast<intptr_t>(OuterScope);
	id2 = ContainerName.GetIndex();
}

PStruct::PStruct(FName name, PTypeBase* outer, bool isNative, int fileno) : PContainerType(name, outer), NativeStruct(isNative)
{
	DefFileNo = fileno;
	DescriptionText.Format("%sStruct<%s>", isNative ? "Native" : "", name.GetChars());
	Size = 0;
}

namespace
{
// Visits the fields that hold data of their own: transient ones (aliases,
// native fields) overlay or live elsewhere and are left to their owners.
template<class Visit>
void ForEachStoredField(PSymbolTable& symbols, Visit visit)
{
	for (auto& pair : symbols.GetSymbols())
	{
		auto* field = dynamic_cast<PField*>(pair.Value);
		if (field != nullptr && !(field->Flags & VARF_Transient))
		{
			visit(field);
		}
	}
}
}

namespace
{
// The hooks are natives, which the registry's shut-down ends only after it
// has freed the objects and class defaults holding such values; once every
// function has ended no hook can run.
void CallStructHook(VMFunction* hook, void* address)
{
	if (hook != nullptr && VMFunction::AllFunctions.Size() > 0)
	{
		VMValue self(address);
		VMCall(hook, &self, 1, nullptr, 0);
	}
}
}

// A struct with hooks owns storage of its own (the position-check record's
// lists): every value of it is listed with the specials, so that each copy
// is constructed where it is made and destroyed where it goes away.
void PStruct::SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special)
{
	ForEachStoredField(MemberSymbols, [&](PField* field) { field->Type->SetDefaultValue(base, unsigned(offset + field->Offset), special); });
	if (Constructor == nullptr && Destructor == nullptr)
	{
		return;
	}
	if (base != nullptr)
	{
		CallStructHook(Constructor, static_cast<uint8_t*>(base) + offset);
	}
	if (special != nullptr)
	{
		special->Push({ this, offset });
	}
}

// The hooks make the value's own storage; a copy never shares it.
void PStruct::InitializeValue(void* addr, const void*) const
{
	CallStructHook(Constructor, addr);
}

void PStruct::DestroyValue(void* addr) const
{
	CallStructHook(Destructor, addr);
}

void PStruct::SetPointer(void* base, unsigned offset, FObjectPointerList* list)
{
	ForEachStoredField(MemberSymbols, [&](PField* field) { field->Type->SetPointer(base, unsigned(offset + field->Offset), list); });
}

void PStruct::SetPointerArray(void* base, unsigned offset, FDynArrayPointerList* list)
{
	ForEachStoredField(MemberSymbols, [&](PField* field) { field->Type->SetPointerArray(base, unsigned(offset + field->Offset), list); });
}

void PStruct::SetPointerMap(void* base, unsigned offset, FMapPointerList* list)
{
	ForEachStoredField(MemberSymbols, [&](PField* field) { field->Type->SetPointerMap(base, unsigned(offset + field->Offset), list); });
}

PField* PStruct::AddField(FName name, PType* type, uint32_t flags)
{
	return MemberSymbols.AddField(name, type, flags, Size, &Align, DefFileNo);
}

PField* PStruct::AddNativeField(FName name, PType* type, size_t address, uint32_t flags, int bitvalue)
{
	return MemberSymbols.AddNativeField(name, type, address, flags, bitvalue, DefFileNo);
}

PClassType::PClassType(PClass* cls, int fileno)
	: PContainerType(cls != nullptr ? cls->ClassName : FName(NAME_None), nullptr), ClassDescriptor(cls)
{
	DefFileNo = fileno;
	if (cls == nullptr)
	{
		DescriptionText = "Class<None>";
		return;
	}
	if (cls->ParentClass != nullptr)
	{
		PClass* parent = cls->ParentClass;
		ParentClassType = parent->ScriptType != nullptr ? parent->ScriptType : NewClassType(parent, fileno);
		MemberSymbols.SetParentTable(&ParentClassType->MemberSymbols);
		ObjectScope = ParentClassType->ObjectScope;
	}
	cls->ScriptType = this;
	DescriptionText.Format("Class<%s>", cls->TypeName());
}

PField* PClassType::AddField(FName name, PType* type, uint32_t flags)
{
	return ClassDescriptor->AddField(name, type, flags, DefFileNo);
}

PField* PClassType::AddNativeField(FName name, PType* type, size_t address, uint32_t flags, int bitvalue)
{
	PField* field = MemberSymbols.AddNativeField(name, type, address, flags, bitvalue, DefFileNo);
	if (field != nullptr)
	{
		ClassDescriptor->FieldList.Push(field);
	}
	return field;
}

// ---------------------------------------------------------------------------
// Enums

PEnum::PEnum(FName name, PTypeBase* outer) : PInt(4, false, true), OuterScope(outer), EnumTypeName(name)
{
	Flags |= TYPEF_IntLike;
	DescriptionText.Format("Enum<%s>", name.GetChars());
}

// ---------------------------------------------------------------------------
// Arrays

namespace
{
// The element's size rounded up to its alignment; a zero alignment places
// like 1.
unsigned StrideOf(const PType* element)
{
	const uint64_t align = element->Align != 0 ? element->Align : 1;
	return unsigned((element->Size + align - 1) / align * align);
}
}

PArray::PArray(PType* etype, unsigned int ecount) : PCompoundType(1, 1), Element(etype), Count(ecount)
{
	Align = etype->Align;
	Stride = StrideOf(etype);
	Size = Count * Stride;
	Flags |= TYPEF_Array;
	DescriptionText.Format("Array<%s>[%u]", etype->DescriptiveName(), ecount);
}

bool PArray::IsMatch(intptr_t id1, intptr_t id2) const
{
	return reinterpret_cast<PType*>(id1) == Element && uintptr_t(id2) == Count;
}

void PArray::GetTypeIDs(intptr_t& id1, intptr_t& id2) const
{
	id1 = reinterpret_cast<intptr_t>(Element);
	id2 = Count;
}

void PArray::SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special)
{
	for (unsigned i = 0; i < Count; ++i)
	{
		Element->SetDefaultValue(base, offset + i * Stride, special);
	}
}

void PArray::SetPointer(void* base, unsigned offset, FObjectPointerList* list)
{
	for (unsigned i = 0; i < Count; ++i)
	{
		Element->SetPointer(base, offset + i * Stride, list);
	}
}

void PArray::SetPointerArray(void* base, unsigned offset, FDynArrayPointerList* list)
{
	if (Element->TypeTableKind != NAME_DynArray && Element->TypeTableKind != NAME_Struct)
	{
		return;
	}
	for (unsigned i = 0; i < Count; ++i)
	{
		Element->SetPointerArray(base, offset + i * Stride, list);
	}
}

void PArray::SetPointerMap(void* base, unsigned offset, FMapPointerList* list)
{
	if (Element->TypeTableKind != NAME_Struct && Element->TypeTableKind != NAME_Map)
	{
		return;
	}
	for (unsigned i = 0; i < Count; ++i)
	{
		Element->SetPointerMap(base, offset + i * Stride, list);
	}
}

PStaticArray::PStaticArray(PType* etype) : PArray(etype, 0)
{
	DescriptionText.Format("ResizableArray<%s>", etype->DescriptiveName());
}

bool PStaticArray::IsMatch(intptr_t id1, intptr_t id2) const
{
	return reinterpret_cast<PType*>(id1) == Element && id2 == 0;
}

void PStaticArray::GetTypeIDs(intptr_t& id1, intptr_t& id2) const
{
	id1 = reinterpret_cast<intptr_t>(Element);
	id2 = 0;
}

// ---------------------------------------------------------------------------
// Prototypes

namespace
{
// The float vectors are storage forms: values in registers are always
// doubles, so signatures speak of the double vectors.
void NormaliseVectorTypes(TArray<PType*>& types)
{
	for (PType*& type : types)
	{
		if (type == nullptr)
		{
			continue;
		}
		if (type == BuiltinFVector2)
		{
			type = BuiltinVector2;
		}
		else if (type == BuiltinFVector3)
		{
			type = BuiltinVector3;
		}
	}
}

bool SameTypes(const TArray<PType*>& left, const TArray<PType*>& right)
{
	if (left.Size() != right.Size())
	{
		return false;
	}
	for (unsigned i = 0; i < left.Size(); ++i)
	{
		if (left[i] != right[i])
		{
			return false;
		}
	}
	return true;
}
}

PPrototype::PPrototype(const TArray<PType*>& rettypes, const TArray<PType*>& argtypes)
	: PCompoundType(1, 1), ArgTypes(argtypes), ResultTypes(rettypes)
{
	NormaliseVectorTypes(ArgTypes);
	NormaliseVectorTypes(ResultTypes);
}

bool PPrototype::IsMatch(intptr_t id1, intptr_t id2) const
{
	const auto* args = reinterpret_cast<const TArray<PType*>*>(id1);
	const auto* results = reinterpret_cast<const TArray<PType*>*>(id2);
	return args != nullptr && results != nullptr && SameTypes(*args, ArgTypes) && SameTypes(*results, ResultTypes);
}

void PPrototype::GetTypeIDs(intptr_t& id1, intptr_t& id2) const
{
	id1 = reinterpret_cast<intptr_t>(&ArgTypes);
	id2 = reinterpret_cast<intptr_t>(&ResultTypes);
}

// ---------------------------------------------------------------------------
// Factories

PStruct* NewStruct(FName name, PTypeBase* outer, bool isNative, int fileno)
{
	if (outer == nullptr)
	{
		outer = Namespaces.GlobalNamespace;
	}
	const auto id1 = reinterpret_cast<intptr_t>(outer);
	const intptr_t id2 = name.GetIndex();
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_Struct, id1, id2, &bucket))
	{
		return static_cast<PStruct*>(found);
	}
	auto* type = new PStruct(name, outer, isNative, fileno);
	GlobalTypeTable.AddType(type, NAME_Struct, id1, id2, bucket);
	return type;
}

PClassType* NewClassType(PClass* cls, int fileno)
{
	if (cls == nullptr)
	{
		I_Error("Cannot make a class type without a class");
	}
	const intptr_t id2 = cls->ClassName.GetIndex();
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_Object, 0, id2, &bucket))
	{
		return static_cast<PClassType*>(found);
	}
	auto* type = new PClassType(cls, fileno);
	// The parent's type may have been entered meanwhile, into this very
	// bucket; the bucket number itself stays right.
	GlobalTypeTable.AddType(type, NAME_Object, 0, id2, bucket);
	return type;
}

PEnum* NewEnum(FName name, PTypeBase* outer)
{
	if (outer == nullptr)
	{
		outer = Namespaces.GlobalNamespace;
	}
	const auto id1 = reinterpret_cast<intptr_t>(outer);
	const intptr_t id2 = name.GetIndex();
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_Enum, id1, id2, &bucket))
	{
		return static_cast<PEnum*>(found);
	}
	auto* type = new PEnum(name, outer);
	GlobalTypeTable.AddType(type, NAME_Enum, id1, id2, bucket);
	return type;
}

PArray* NewArray(PType* type, unsigned int count)
{
	if (type == nullptr)
	{
		I_Error("Cannot make an array without an element type");
	}
	if (uint64_t(StrideOf(type)) * count > UINT32_MAX)
	{
		I_Error("Array of %u elements of %s is too large", count, type->DescriptiveName());
	}
	const auto id1 = reinterpret_cast<intptr_t>(type);
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_Array, id1, count, &bucket))
	{
		return static_cast<PArray*>(found);
	}
	auto* array = new PArray(type, count);
	GlobalTypeTable.AddType(array, NAME_Array, id1, count, bucket);
	return array;
}

PStaticArray* NewStaticArray(PType* type)
{
	if (type == nullptr)
	{
		I_Error("Cannot make an array without an element type");
	}
	const auto id1 = reinterpret_cast<intptr_t>(type);
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_StaticArray, id1, 0, &bucket))
	{
		return static_cast<PStaticArray*>(found);
	}
	auto* array = new PStaticArray(type);
	GlobalTypeTable.AddType(array, NAME_StaticArray, id1, 0, bucket);
	return array;
}

PPrototype* NewPrototype(const TArray<PType*>& rettypes, const TArray<PType*>& argtypes)
{
	// The prototype stores its lists with the float vectors replaced; the
	// request is looked up in the same form, or every such request would
	// make a new type.
	TArray<PType*> results = rettypes;
	TArray<PType*> args = argtypes;
	NormaliseVectorTypes(results);
	NormaliseVectorTypes(args);

	const auto id1 = reinterpret_cast<intptr_t>(&args);
	const auto id2 = reinterpret_cast<intptr_t>(&results);
	size_t bucket;
	if (PType* found = GlobalTypeTable.FindType(NAME_Prototype, id1, id2, &bucket))
	{
		return static_cast<PPrototype*>(found);
	}
	auto* proto = new PPrototype(results, args);
	GlobalTypeTable.AddType(proto, NAME_Prototype, id1, id2, bucket);
	return proto;
}

// ---------------------------------------------------------------------------
// Savegame forms.

void PStruct::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	if (ar.BeginObject(key))
	{
		MemberSymbols.WriteFields(ar, addr);
		ar.EndObject();
	}
}

bool PStruct::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	if (!ar.BeginObject(key))
		return false;
	const bool readAny = MemberSymbols.ReadFields(ar, addr, DescriptiveName());
	ar.EndObject();
	return readAny;
}

void PArray::WriteValue(FSerializer& ar, const char* key, const void* addr) const
{
	if (!ar.BeginArray(key))
		return;
	const uint8_t* bytes = static_cast<const uint8_t*>(addr);
	for (unsigned i = 0; i < Count; i++)
		Element->WriteValue(ar, nullptr, bytes + size_t(i) * Stride);
	ar.EndArray();
}

bool PArray::ReadValue(FSerializer& ar, const char* key, void* addr) const
{
	if (!ar.BeginArray(key))
		return false;
	const unsigned stored = ar.ArraySize();
	const unsigned count = stored < Count ? stored : Count;
	uint8_t* bytes = static_cast<uint8_t*>(addr);
	bool readAny = false;
	for (unsigned i = 0; i < count; i++)
		readAny |= Element->ReadValue(ar, nullptr, bytes + size_t(i) * Stride);
	if (stored > Count)
		DPrintf(2, "Array on disk (%u) is bigger than in memory (%u)\n", stored, Count);
	ar.EndArray();
	return readAny;
}
