// The methods of the script's maps, for all sixteen layouts. Each VM entry
// refuses a null map and then does the work of its direct entry.

#include "scripting/vm/map_native_args.h"
#include "scripting/vm/script_maps.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

// ---------------------------------------------------------------------------
// The shared bodies of the VM entries of every layout, maps and iterators.

namespace MapNativeArgs
{

[[gnu::noinline]] int RunOnPair(VMValue* param, int paramCount, PairWork work)
{
	void* self = RequiredAddress(param, paramCount, 0, "\"self\"");
	work(self, RequiredAddress(param, paramCount, 1, "\"other\""));
	return 0;
}

[[gnu::noinline]] int RunWithArguments(VMValue* param, int paramCount, ArgumentWork work)
{
	work(RequiredAddress(param, paramCount, 0, "\"self\""), param);
	return 0;
}

// The work is done whether or not the caller takes the result.
template<class R>
[[gnu::noinline]] int RunForResult(VMValue* param, int paramCount, VMReturn* ret, int returnCount, ResultWork<R> work)
{
	return Result(ret, returnCount, work(RequiredAddress(param, paramCount, 0, "\"self\""), param));
}

template int RunForResult<int>(VMValue*, int, VMReturn*, int, ResultWork<int>);
template int RunForResult<unsigned int>(VMValue*, int, VMReturn*, int, ResultWork<unsigned int>);
template int RunForResult<double>(VMValue*, int, VMReturn*, int, ResultWork<double>);
template int RunForResult<void*>(VMValue*, int, VMReturn*, int, ResultWork<void*>);

[[gnu::noinline]] int RunForString(VMValue* param, int paramCount, VMReturn* ret, int returnCount, StringWork work)
{
	void* self = RequiredAddress(param, paramCount, 0, "\"self\"");
	FString result;
	work(self, param, result);
	return Result(ret, returnCount, result);
}

namespace
{
template<class R>
int StoreFound(VMReturn* ret, int returnCount, const R& value, int found)
{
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
}

template<class R>
[[gnu::noinline]] int RunForFound(VMValue* param, int paramCount, VMReturn* ret, int returnCount, FoundWork<R> work)
{
	void* self = RequiredAddress(param, paramCount, 0, "\"self\"");
	int found = 0;
	const R value = work(self, param, found);
	return StoreFound(ret, returnCount, value, found);
}

template int RunForFound<unsigned int>(VMValue*, int, VMReturn*, int, FoundWork<unsigned int>);
template int RunForFound<double>(VMValue*, int, VMReturn*, int, FoundWork<double>);
template int RunForFound<void*>(VMValue*, int, VMReturn*, int, FoundWork<void*>);

[[gnu::noinline]] int RunForFoundString(VMValue* param, int paramCount, VMReturn* ret, int returnCount, FoundStringWork work)
{
	void* self = RequiredAddress(param, paramCount, 0, "\"self\"");
	int found = 0;
	FString value;
	work(self, param, value, found);
	return StoreFound(ret, returnCount, value, found);
}

}

namespace
{

using namespace MapNativeArgs;

// Objects cross the VM as plain addresses; the other results as they are.
template<class R>
using VMResult = std::conditional_t<std::is_same_v<R, DObject*>, void*, R>;

// Each layout's part: its typed work on checked arguments, handed to the
// shared bodies above.
template<class M>
struct MapNatives
{
	using R = VMResult<typename M::Result>;

	static M* Map(void* self) { return static_cast<M*>(self); }

	static int Copy(VMValue* param, int paramCount, VMReturn*, int)
	{
		return RunOnPair(param, paramCount, [](void* self, void* other) { MapCopy(Map(self), Map(other)); });
	}

	static int Move(VMValue* param, int paramCount, VMReturn*, int)
	{
		return RunOnPair(param, paramCount, [](void* self, void* other) { MapMove(Map(self), Map(other)); });
	}

	static int Swap(VMValue* param, int paramCount, VMReturn*, int)
	{
		return RunOnPair(param, paramCount, [](void* self, void* other) { MapSwap(Map(self), Map(other)); });
	}

	static int Clear(VMValue* param, int paramCount, VMReturn*, int)
	{
		return RunWithArguments(param, paramCount, [](void* self, VMValue*) { MapClear(Map(self)); });
	}

	static int CountUsed(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		return RunForResult<unsigned int>(param, paramCount, ret, returnCount,
			[](void* self, VMValue*) { return MapCountUsed(Map(self)); });
	}

	static int CheckKey(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		return RunForResult<int>(param, paramCount, ret, returnCount,
			[](void* self, VMValue* args) { return MapCheckKey(Map(self), Key<M>(args[1])); });
	}

	static int Insert(VMValue* param, int paramCount, VMReturn*, int)
	{
		return RunWithArguments(param, paramCount,
			[](void* self, VMValue* args) { MapInsert(Map(self), Key<M>(args[1]), Value<M>(args[2])); });
	}

	static int InsertNew(VMValue* param, int paramCount, VMReturn*, int)
	{
		return RunWithArguments(param, paramCount, [](void* self, VMValue* args) { MapInsertNew(Map(self), Key<M>(args[1])); });
	}

	static int Remove(VMValue* param, int paramCount, VMReturn*, int)
	{
		return RunWithArguments(param, paramCount, [](void* self, VMValue* args) { MapRemove(Map(self), Key<M>(args[1])); });
	}

	// Get adds an absent key whether or not the caller takes the result.
	static int Get(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		if constexpr (M::StringValues)
		{
			return RunForString(param, paramCount, ret, returnCount,
				[](void* self, VMValue* args, FString& value) { MapGetString(Map(self), Key<M>(args[1]), value); });
		}
		else
		{
			return RunForResult<R>(param, paramCount, ret, returnCount,
				[](void* self, VMValue* args) -> R { return MapGet(Map(self), Key<M>(args[1])); });
		}
	}

	static int GetIfExists(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		if constexpr (M::StringValues)
		{
			return RunForString(param, paramCount, ret, returnCount,
				[](void* self, VMValue* args, FString& value) { MapGetIfExistsString(Map(self), Key<M>(args[1]), value); });
		}
		else
		{
			return RunForResult<R>(param, paramCount, ret, returnCount,
				[](void* self, VMValue* args) -> R { return MapGetIfExists(Map(self), Key<M>(args[1])); });
		}
	}

	static int CheckValue(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		if constexpr (M::StringValues)
		{
			return RunForFoundString(param, paramCount, ret, returnCount,
				[](void* self, VMValue* args, FString& value, int& found) {
					MapCheckValueString(Map(self), Key<M>(args[1]), value, found);
				});
		}
		else
		{
			return RunForFound<R>(param, paramCount, ret, returnCount,
				[](void* self, VMValue* args, int& found) -> R { return MapCheckValue(Map(self), Key<M>(args[1]), found); });
		}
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
