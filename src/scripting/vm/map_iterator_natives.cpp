// The methods of the script's map iterators, for all sixteen layouts. Each
// VM entry refuses a null iterator and then does the work of its direct entry.

#include "scripting/vm/map_native_args.h"
#include "scripting/vm/script_maps.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{

using namespace MapNativeArgs;

// Each layout's part: its typed work on checked arguments, handed to the
// shared bodies in map_natives.cpp.
template<class I>
struct MapIteratorNatives
{
	using M = typename I::MapType;
	using R = std::conditional_t<M::ObjectValues, void*, typename M::Result>;

	static I* Iterator(void* self) { return static_cast<I*>(self); }

	// The map is tested after the iterator, so it keeps its typed entry.
	static int Init(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		I* self = Required<I>(param, paramCount, 0, "\"self\"");
		M* map = Required<M>(param, paramCount, 1, "\"other\"");
		return Result(ret, returnCount, MapIteratorInit(self, map));
	}

	static int ReInit(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		return RunForResult<int>(param, paramCount, ret, returnCount,
			[](void* self, VMValue*) { return MapIteratorReInit(Iterator(self)); });
	}

	static int Valid(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		return RunForResult<int>(param, paramCount, ret, returnCount,
			[](void* self, VMValue*) { return MapIteratorValid(Iterator(self)); });
	}

	static int Next(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		return RunForResult<int>(param, paramCount, ret, returnCount,
			[](void* self, VMValue*) { return MapIteratorNext(Iterator(self)); });
	}

	static int GetKey(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		if constexpr (M::StringKeys)
		{
			return RunForString(param, paramCount, ret, returnCount,
				[](void* self, VMValue*, FString& key) { MapIteratorGetKeyString(Iterator(self), key); });
		}
		else
		{
			return RunForResult<unsigned int>(param, paramCount, ret, returnCount,
				[](void* self, VMValue*) { return MapIteratorGetKey(Iterator(self)); });
		}
	}

	static int GetValue(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		if constexpr (M::StringValues)
		{
			return RunForString(param, paramCount, ret, returnCount,
				[](void* self, VMValue*, FString& value) { MapIteratorGetValueString(Iterator(self), value); });
		}
		else
		{
			return RunForResult<R>(param, paramCount, ret, returnCount,
				[](void* self, VMValue*) -> R { return MapIteratorGetValue(Iterator(self)); });
		}
	}

	static int SetValue(VMValue* param, int paramCount, VMReturn*, int)
	{
		return RunWithArguments(param, paramCount,
			[](void* self, VMValue* args) { MapIteratorSetValue(Iterator(self), Value<M>(args[1])); });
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
