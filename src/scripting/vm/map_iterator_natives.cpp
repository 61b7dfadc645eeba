// The methods of the script's map iterators, for all sixteen layouts. Each
// VM entry refuses a null iterator and then does the work of its direct entry.

#include "scripting/vm/map_native_args.h"
#include "scripting/vm/script_maps.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{

using namespace MapNativeArgs;

template<class I>
struct MapIteratorNatives
{
	using M = typename I::MapType;

	static I* Self(VMValue* param, int paramCount) { return Required<I>(param, paramCount, 0, "\"self\""); }

	static int Init(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		I* self = Self(param, paramCount);
		M* map = Required<M>(param, paramCount, 1, "\"other\"");
		return Result(ret, returnCount, MapIteratorInit(self, map));
	}

	static int ReInit(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		return Result(ret, returnCount, MapIteratorReInit(Self(param, paramCount)));
	}

	static int Valid(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		return Result(ret, returnCount, MapIteratorValid(Self(param, paramCount)));
	}

	static int Next(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		return Result(ret, returnCount, MapIteratorNext(Self(param, paramCount)));
	}

	static int GetKey(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		I* self = Self(param, paramCount);
		if constexpr (M::StringKeys)
		{
			FString key;
			MapIteratorGetKeyString(self, key);
			return Result(ret, returnCount, key);
		}
		else
		{
			return Result(ret, returnCount, MapIteratorGetKey(self));
		}
	}

	static int GetValue(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		I* self = Self(param, paramCount);
		if constexpr (M::StringValues)
		{
			FString value;
			MapIteratorGetValueString(self, value);
			return Result(ret, returnCount, value);
		}
		else
		{
			return Result(ret, returnCount, MapIteratorGetValue(self));
		}
	}

	static int SetValue(VMValue* param, int paramCount, VMReturn*, int)
	{
		I* self = Self(param, paramCount);
		MapIteratorSetValue(self, Value<M>(param[1]));
		return 0;
	}

	static void* DirectGetKey()
	{
		if constexpr (M::StringKeys)
		{
			return NativeDirectEntry(&MapIteratorGetKeyString<I>);
		}
		else
		{
			return NativeDirectEntry(&MapIteratorGetKey<I>);
		}
	}

	static void* DirectGetValue()
	{
		if constexpr (M::StringValues)
		{
			return NativeDirectEntry(&MapIteratorGetValueString<I>);
		}
		else
		{
			return NativeDirectEntry(&MapIteratorGetValue<I>);
		}
	}

	static void* DirectInit() { return NativeDirectEntry(&MapIteratorInit<I>); }
	static void* DirectReInit() { return NativeDirectEntry(&MapIteratorReInit<I>); }
	static void* DirectValid() { return NativeDirectEntry(&MapIteratorValid<I>); }
	static void* DirectNext() { return NativeDirectEntry(&MapIteratorNext<I>); }
	static void* DirectSetValue() { return NativeDirectEntry(&MapIteratorSetValue<I>); }
};

}

// One registration record per method, under the layout's registered name.
#define VELMOR_MAPITERATOR_NATIVE(layout, method) \
	VMNativeFunction* layout##_##method##_VMPtr = nullptr; \
	static NativeFunctionRecord layout##_##method##_Record = { #layout, #method, \
		&MapIteratorNatives<layout>::method, &layout##_##method##_VMPtr, MapIteratorNatives<layout>::Direct##method() }; \
	static NativeFunctionRecord* layout##_##method##_Slot VELMOR_REGISTRATION(areg) = &layout##_##method##_Record;

#define VELMOR_MAPITERATOR_NATIVES(layout) \
	VELMOR_MAPITERATOR_NATIVE(layout, Init) \
	VELMOR_MAPITERATOR_NATIVE(layout, ReInit) \
	VELMOR_MAPITERATOR_NATIVE(layout, Valid) \
	VELMOR_MAPITERATOR_NATIVE(layout, Next) \
	VELMOR_MAPITERATOR_NATIVE(layout, GetKey) \
	VELMOR_MAPITERATOR_NATIVE(layout, GetValue) \
	VELMOR_MAPITERATOR_NATIVE(layout, SetValue)

VELMOR_MAPITERATOR_NATIVES(FMapIterator_I32_I8)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_I32_I16)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_I32_I32)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_I32_F32)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_I32_F64)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_I32_Obj)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_I32_Ptr)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_I32_Str)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_Str_I8)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_Str_I16)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_Str_I32)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_Str_F32)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_Str_F64)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_Str_Obj)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_Str_Ptr)
VELMOR_MAPITERATOR_NATIVES(FMapIterator_Str_Str)
