#pragma once
// The map and map-iterator types: one per key and value type, their values
// the FNMap and FNMapIterator of one of sixteen storage layouts (the backing
// kind), whose methods are the natives of the backing struct "Map_I32_Str",
// "MapIterator_Str_F64" and so on.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "scripting/vm/types.h"

// Shared by maps and iterators: the same ids, layout and method overrides.
class PMapContainerType : public PCompoundType
{
public:
	~PMapContainerType() override;

	bool IsMatch(intptr_t id1, intptr_t id2) const override;
	void GetTypeIDs(intptr_t& id1, intptr_t& id2) const override;

	PType* MapKeyType;
	PType* MapValueType;
	// Methods declared with this type's key and value types. The functions
	// belong to the type: they are out of the collector's hands and go with it.
	TMap<FName, PFunction*> MethodOverrides;
	PStruct* BackingStruct;
	// 0 to 15: the key kind (0 integer, 8 string) plus the value kind.
	int32_t BackingKind;

protected:
	PMapContainerType(const char* nameFormat, PType* keyType, PType* valueType, PStruct* backing, int kind);

	struct MethodEntry
	{
		const char* Name;
		PType* Results[2];
		PType* Arguments[2];
		const char* ArgumentNames[2];
		uint32_t Flags;
		uint32_t ArgumentFlags[2] = {};
	};
	void AddMethodOverride(const MethodEntry& method);
};

class PMap : public PMapContainerType
{
public:
	PMap(PType* keyType, PType* valueType, PStruct* backing, int kind);

	void InitializeValue(void* addr, const void* def) const override;
	void DestroyValue(void* addr) const override;
	void SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special = nullptr) override;
	void SetPointerMap(void* base, unsigned offset, FMapPointerList* list = nullptr) override;
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;

	// Marks the objects a map of object values holds, for the marking of the
	// object it is a field of.
	void MarkObjectValues(void* addr) const;
};

class PMapIterator : public PMapContainerType
{
public:
	PMapIterator(PType* keyType, PType* valueType, PStruct* backing, int kind);

	void InitializeValue(void* addr, const void* def) const override;
	void DestroyValue(void* addr) const override;
	void SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special = nullptr) override;
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;
};

// Appends the key and value parts of the backing struct's name ("Str_F64")
// to name and returns the backing kind; a key that is neither a 4-byte
// integer nor a string, or a value without a map layout, raises
// "Unsupported map requested".
int PMapBackingClass(PType* keyType, PType* valueType, FString& name);

PMap* NewMap(PType* keyType, PType* valueType);
PMapIterator* NewMapIterator(PType* keyType, PType* valueType);
