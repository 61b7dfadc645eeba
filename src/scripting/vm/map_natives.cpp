// The methods of the script's maps, for all sixteen layouts. Each VM entry
// refuses a null map and then does the work of its direct entry.

#include "scripting/vm/map_native_args.h"
#include "scripting/vm/script_maps.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{

using namespace MapNativeArgs;

template<class M>
struct MapNatives
{
	static M* Self(VMValue* param, int paramCount) { return Required<M>(param, paramCount, 0, "\"self\""); }
	static M* Other(VMValue* param, int paramCount) { return Required<M>(param, paramCount, 1, "\"other\""); }

	static int Copy(VMValue* param, int paramCount, VMReturn*, int)
	{
		M* self = Self(param, paramCount);
		MapCopy(self, Other(param, paramCount));
		return 0;
	}

	static int Move(VMValue* param, int paramCount, VMReturn*, int)
	{
		M* self = Self(param, paramCount);
		MapMove(self, Other(param, paramCount));
		return 0;
	}

	static int Swap(VMValue* param, int paramCount, VMReturn*, int)
	{
		M* self = Self(param, paramCount);
		MapSwap(self, Other(param, paramCount));
		return 0;
	}

	static int Clear(VMValue* param, int paramCount, VMReturn*, int)
	{
		MapClear(Self(param, paramCount));
		return 0;
	}

	static int CountUsed(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		return Result(ret, returnCount, MapCountUsed(Self(param, paramCount)));
	}

	static int CheckKey(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		M* self = Self(param, paramCount);
		return Result(ret, returnCount, MapCheckKey(self, Key<M>(param[1])));
	}

	static int Insert(VMValue* param, int paramCount, VMReturn*, int)
	{
		M* self = Self(param, paramCount);
		MapInsert(self, Key<M>(param[1]), Value<M>(param[2]));
		return 0;
	}

	static int InsertNew(VMValue* param, int paramCount, VMReturn*, int)
	{
		M* self = Self(param, paramCount);
		MapInsertNew(self, Key<M>(param[1]));
		return 0;
	}

	static int Remove(VMValue* param, int paramCount, VMReturn*, int)
	{
		M* self = Self(param, paramCount);
		MapRemove(self, Key<M>(param[1]));
		return 0;
	}

	// Get adds an absent key whether or not the caller takes the result.
	static int Get(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		M* self = Self(param, paramCount);
		if constexpr (M::StringValues)
		{
			FString value;
			MapGetString(self, Key<M>(param[1]), value);
			return Result(ret, returnCount, value);
		}
		else
		{
			return Result(ret, returnCount, MapGet(self, Key<M>(param[1])));
		}
	}

	static int GetIfExists(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		M* self = Self(param, paramCount);
		if constexpr (M::StringValues)
		{
			FString value;
			MapGetIfExistsString(self, Key<M>(param[1]), value);
			return Result(ret, returnCount, value);
		}
		else
		{
			return Result(ret, returnCount, MapGetIfExists(self, Key<M>(param[1])));
		}
	}

	static int CheckValue(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		M* self = Self(param, paramCount);
		int found = 0;
		auto value = [&] {
			if constexpr (M::StringValues)
			{
				FString text;
				MapCheckValueString(self, Key<M>(param[1]), text, found);
				return text;
			}
			else
			{
				return MapCheckValue(self, Key<M>(param[1]), found);
			}
		}();
		if (returnCount >= 2)
		{
			Store(ret[1], found);
		}
		if (returnCount >= 1)
		{
			Store(ret[0], value);
		}
		return returnCount < 2 ? returnCount : 2;
	}

	static void* DirectGet()
	{
		if constexpr (M::StringValues)
		{
			return NativeDirectEntry(&MapGetString<M>);
		}
		else
		{
			return NativeDirectEntry(&MapGet<M>);
		}
	}

	static void* DirectGetIfExists()
	{
		if constexpr (M::StringValues)
		{
			return NativeDirectEntry(&MapGetIfExistsString<M>);
		}
		else
		{
			return NativeDirectEntry(&MapGetIfExists<M>);
		}
	}

	static void* DirectCheckValue()
	{
		if constexpr (M::StringValues)
		{
			return NativeDirectEntry(&MapCheckValueString<M>);
		}
		else
		{
			return NativeDirectEntry(&MapCheckValue<M>);
		}
	}

	static void* DirectCopy() { return NativeDirectEntry(&MapCopy<M>); }
	static void* DirectMove() { return NativeDirectEntry(&MapMove<M>); }
	static void* DirectSwap() { return NativeDirectEntry(&MapSwap<M>); }
	static void* DirectClear() { return NativeDirectEntry(&MapClear<M>); }
	static void* DirectCountUsed() { return NativeDirectEntry(&MapCountUsed<M>); }
	static void* DirectCheckKey() { return NativeDirectEntry(&MapCheckKey<M>); }
	static void* DirectInsert() { return NativeDirectEntry(&MapInsert<M>); }
	static void* DirectInsertNew() { return NativeDirectEntry(&MapInsertNew<M>); }
	static void* DirectRemove() { return NativeDirectEntry(&MapRemove<M>); }
};

}

// One registration record per method, under the layout's registered name.
#define VELMOR_MAP_NATIVE(layout, method) \
	VMNativeFunction* layout##_##method##_VMPtr = nullptr; \
	static NativeFunctionRecord layout##_##method##_Record = { #layout, #method, &MapNatives<layout>::method, \
		&layout##_##method##_VMPtr, MapNatives<layout>::Direct##method() }; \
	static NativeFunctionRecord* layout##_##method##_Slot VELMOR_REGISTRATION(areg) = &layout##_##method##_Record;

#define VELMOR_MAP_NATIVES(layout) \
	VELMOR_MAP_NATIVE(layout, Copy) \
	VELMOR_MAP_NATIVE(layout, Move) \
	VELMOR_MAP_NATIVE(layout, Swap) \
	VELMOR_MAP_NATIVE(layout, Clear) \
	VELMOR_MAP_NATIVE(layout, CountUsed) \
	VELMOR_MAP_NATIVE(layout, CheckKey) \
	VELMOR_MAP_NATIVE(layout, Insert) \
	VELMOR_MAP_NATIVE(layout, InsertNew) \
	VELMOR_MAP_NATIVE(layout, Remove) \
	VELMOR_MAP_NATIVE(layout, Get) \
	VELMOR_MAP_NATIVE(layout, GetIfExists) \
	VELMOR_MAP_NATIVE(layout, CheckValue)

VELMOR_MAP_NATIVES(FMap_I32_I8)
VELMOR_MAP_NATIVES(FMap_I32_I16)
VELMOR_MAP_NATIVES(FMap_I32_I32)
VELMOR_MAP_NATIVES(FMap_I32_F32)
VELMOR_MAP_NATIVES(FMap_I32_F64)
VELMOR_MAP_NATIVES(FMap_I32_Obj)
VELMOR_MAP_NATIVES(FMap_I32_Ptr)
VELMOR_MAP_NATIVES(FMap_I32_Str)
VELMOR_MAP_NATIVES(FMap_Str_I8)
VELMOR_MAP_NATIVES(FMap_Str_I16)
VELMOR_MAP_NATIVES(FMap_Str_I32)
VELMOR_MAP_NATIVES(FMap_Str_F32)
VELMOR_MAP_NATIVES(FMap_Str_F64)
VELMOR_MAP_NATIVES(FMap_Str_Obj)
VELMOR_MAP_NATIVES(FMap_Str_Ptr)
VELMOR_MAP_NATIVES(FMap_Str_Str)
