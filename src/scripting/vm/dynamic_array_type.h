#pragma once
// The dynamic-array type: one per element type, its values engine TArrays
// whose methods are the natives of the backing struct for the element's
// storage layout ("DynArray_I32", "DynArray_String", ...).

#include "utility/name.h"
#include "utility/tarray.h"
#include "scripting/vm/types.h"

class PDynArray : public PCompoundType
{
public:
	PDynArray(PType* element, PStruct* backing);
	~PDynArray() override;

	bool IsMatch(intptr_t id1, intptr_t id2) const override;
	void GetTypeIDs(intptr_t& id1, intptr_t& id2) const override;

	void SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special = nullptr) override;
	void SetPointerArray(void* base, unsigned offset, FDynArrayPointerList* list = nullptr) override;
	void InitializeValue(void* addr, const void* def) const override;
	void DestroyValue(void* addr) const override;
	void WriteValue(FSerializer& ar, const char* key, const void* addr) const override;
	bool ReadValue(FSerializer& ar, const char* key, void* addr) const override;

	PType* Element;
	PStruct* BackingStruct;
	// Find, Push and Insert declared with this array's element type. The
	// functions belong to the type: they are out of the collector's hands and
	// go with it.
	TMap<FName, PFunction*> MethodOverrides;
};

// Finds or makes the array type of the element; an element whose storage has
// no array natives raises "Unsupported dynamic array requested".
PDynArray* NewDynArray(PType* element);
