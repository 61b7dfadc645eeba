// The methods of the script's dynamic arrays. Every method has a VM entry,
// which refuses a null array, and a direct entry with typed arguments that
// the VM entry shares its work with.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "objects/garbage_collector.h"
#include "scripting/vm/dynamic_arrays.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"

namespace
{
// How each array kind takes its value argument and stores it: narrow
// integers keep their low bits, floats round to the nearest float.
template<class Array>
struct DynArrayValue;

template<>
struct DynArrayValue<FDynArray_I8>
{
	using Arg = int;
	static uint8_t Store(int value) { return uint8_t(value); }
	static int Read(const VMValue& param) { return param.i; }
};

template<>
struct DynArrayValue<FDynArray_I16>
{
	using Arg = int;
	static uint16_t Store(int value) { return uint16_t(value); }
	static int Read(const VMValue& param) { return param.i; }
};

template<>
struct DynArrayValue<FDynArray_I32>
{
	using Arg = int;
	static int32_t Store(int value) { return value; }
	static int Read(const VMValue& param) { return param.i; }
};

template<>
struct DynArrayValue<FDynArray_F32>
{
	using Arg = double;
	static float Store(double value) { return float(value); }
	static double Read(const VMValue& param) { return param.f; }
};

template<>
struct DynArrayValue<FDynArray_F64>
{
	using Arg = double;
	static double Store(double value) { return value; }
	static double Read(const VMValue& param) { return param.f; }
};

template<>
struct DynArrayValue<FDynArray_Ptr>
{
	using Arg = void*;
	static void* Store(void* value) { return value; }
	static void* Read(const VMValue& param) { return param.a; }
};

template<>
struct DynArrayValue<FDynArray_Obj>
{
	using Arg = DObject*;
	static DObject* Store(DObject* value) { return value; }
	static DObject* Read(const VMValue& param) { return static_cast<DObject*>(param.a); }
};

template<>
struct DynArrayValue<FDynArray_String>
{
	using Arg = const FString&;
	static const FString& Store(const FString& value) { return value; }
	static const FString& Read(const VMValue& param) { return *static_cast<const FString*>(param.a); }
};

template<class Array>
using ArgOf = typename DynArrayValue<Array>::Arg;

// Counts and amounts arrive as script ints; taken as unsigned, a negative one
// would ask for about four billion elements and end the engine in the
// allocator, so it ends the script instead.
void CheckAmount(int amount, const char* method)
{
	if (amount < 0)
	{
		ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "Negative amount %d in %s", amount, method);
	}
}

// Number elements that growing leaves undefined start as zero (null for
// objects and pointers); strings are constructed by the array itself.
template<class Array>
void ClearNewElements(Array* self, unsigned first, unsigned last)
{
	using Element = std::remove_reference_t<decltype((*self)[0])>;
	if constexpr (std::is_trivially_default_constructible_v<Element>)
	{
		if (last > first)
		{
			memset(static_cast<void*>(self->Data() + first), 0, sizeof(Element) * (last - first));
		}
	}
}

template<class Array>
Array* OtherArray(VMValue* param)
{
	auto* other = static_cast<Array*>(param[1].a);
	if (other == nullptr)
	{
		NullParam("\"other\"");
	}
	return other;
}

// Storing object references: the arrays live in objects and structs the
// collector may already have scanned, so each stored object is greyed.
void BarrierAll(const FDynArray_Obj& objects)
{
	for (DObject* object : objects)
	{
		GC::WriteBarrier(object);
	}
}

// ---------------------------------------------------------------------------
// Direct entries

template<class Array>
void ArrayCopy(Array* self, Array* other)
{
	if (self != other)
	{
		*self = *other;
	}
}

// Scripts may pass the same array as both arguments; moving an array onto
// itself keeps its contents rather than leaving it empty.
template<class Array>
void ArrayMove(Array* self, Array* other)
{
	if (self != other)
	{
		*self = std::move(*other);
	}
}

template<class Array>
void ArrayAppend(Array* self, Array* other)
{
	VMCheckArraySize(size_t(self->Size()) + other->Size());
	self->Append(*other);
}

template<class Array>
int ArrayFind(Array* self, ArgOf<Array> value)
{
	return int(self->Find(DynArrayValue<Array>::Store(value)));
}

template<class Array>
int ArrayPush(Array* self, ArgOf<Array> value)
{
	VMCheckArraySize(size_t(self->Size()) + 1);
	return int(self->Push(DynArrayValue<Array>::Store(value)));
}

template<class Array>
int ArrayPop(Array* self)
{
	return self->Pop();
}

// The sum is taken in 32 bits on purpose: a count of -1 from index 0 means
// "everything from here", while from a later index it wraps below Count and
// removes nothing.
template<class Array>
void ArrayDelete(Array* self, int index, int count)
{
	const unsigned first = unsigned(index);
	if (first >= self->Size())
	{
		return;
	}
	int removed = count;
	if (first + unsigned(count) > self->Size())
	{
		removed = int(self->Size() - first);
	}
	if (removed < 1)
	{
		return;
	}
	self->Delete(first, removed);
}

template<class Array>
void ArrayInsert(Array* self, int index, ArgOf<Array> value)
{
	// An index of 2^31 or more cannot be a count the array could hold.
	if (index < 0)
	{
		ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "Negative index %d in Insert", index);
	}
	const unsigned position = unsigned(index);
	const unsigned count = self->Size();
	VMCheckArraySize(std::max(size_t(position), size_t(count)) + 1);
	if (position > count)
	{
		// One growth step for the whole insertion keeps the capacity what a
		// single insertion past the end gives.
		self->Grow(size_t(position) + 1 - count);
		self->Resize(position);
		ClearNewElements(self, count, position);
	}
	self->Insert(position, DynArrayValue<Array>::Store(value));
}

template<class Array>
void ArrayShrinkToFit(Array* self)
{
	self->ShrinkToFit();
}

template<class Array>
void ArrayGrow(Array* self, int amount)
{
	CheckAmount(amount, "Grow");
	VMCheckArraySize(size_t(self->Size()) + unsigned(amount));
	self->Grow(unsigned(amount));
}

template<class Array>
void ArrayResize(Array* self, int amount)
{
	CheckAmount(amount, "Resize");
	VMCheckArraySize(unsigned(amount));
	const unsigned count = self->Size();
	self->Resize(unsigned(amount));
	ClearNewElements(self, count, unsigned(amount));
}

template<class Array>
int ArrayReserve(Array* self, int amount)
{
	CheckAmount(amount, "Reserve");
	VMCheckArraySize(size_t(self->Size()) + unsigned(amount));
	const unsigned first = self->Reserve(unsigned(amount));
	ClearNewElements(self, first, self->Size());
	return int(first);
}

template<class Array>
int ArrayMax(Array* self)
{
	return int(self->Max());
}

template<class Array>
void ArrayClear(Array* self)
{
	self->Clear();
}

void ObjArrayCopy(FDynArray_Obj* self, FDynArray_Obj* other)
{
	BarrierAll(*other);
	ArrayCopy(self, other);
}

void ObjArrayMove(FDynArray_Obj* self, FDynArray_Obj* other)
{
	BarrierAll(*other);
	ArrayMove(self, other);
}

void ObjArrayAppend(FDynArray_Obj* self, FDynArray_Obj* other)
{
	BarrierAll(*other);
	ArrayAppend(self, other);
}

int ObjArrayPush(FDynArray_Obj* self, DObject* value)
{
	GC::WriteBarrier(value);
	return ArrayPush(self, value);
}

void ObjArrayInsert(FDynArray_Obj* self, int index, DObject* value)
{
	GC::WriteBarrier(value);
	ArrayInsert(self, index, value);
}
}

// ---------------------------------------------------------------------------
// VM entries

// The methods whose work is the same for every kind.
#define DYNARRAY_COMMON_NATIVES(Kind) \
	VELMOR_NATIVE_DIRECT(Kind, Find, &ArrayFind<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		return NativeReturnInt(ret, returnCount, ArrayFind(self, DynArrayValue<Kind>::Read(param[1]))); \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Pop, &ArrayPop<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		return NativeReturnInt(ret, returnCount, ArrayPop(self)); \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Delete, &ArrayDelete<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		ArrayDelete(self, param[1].i, param[2].i); \
		return 0; \
	} \
	VELMOR_NATIVE_DIRECT(Kind, ShrinkToFit, &ArrayShrinkToFit<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		ArrayShrinkToFit(self); \
		return 0; \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Grow, &ArrayGrow<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		ArrayGrow(self, param[1].i); \
		return 0; \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Resize, &ArrayResize<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		ArrayResize(self, param[1].i); \
		return 0; \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Reserve, &ArrayReserve<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		return NativeReturnInt(ret, returnCount, ArrayReserve(self, param[1].i)); \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Max, &ArrayMax<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		return NativeReturnInt(ret, returnCount, ArrayMax(self)); \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Clear, &ArrayClear<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		ArrayClear(self); \
		return 0; \
	}

// The methods that store values; the object kind has its own, with barriers.
#define DYNARRAY_STORE_NATIVES(Kind) \
	VELMOR_NATIVE_DIRECT(Kind, Copy, &ArrayCopy<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		ArrayCopy(self, OtherArray<Kind>(param)); \
		return 0; \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Move, &ArrayMove<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		ArrayMove(self, OtherArray<Kind>(param)); \
		return 0; \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Append, &ArrayAppend<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		ArrayAppend(self, OtherArray<Kind>(param)); \
		return 0; \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Push, &ArrayPush<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		return NativeReturnInt(ret, returnCount, ArrayPush(self, DynArrayValue<Kind>::Read(param[1]))); \
	} \
	VELMOR_NATIVE_DIRECT(Kind, Insert, &ArrayInsert<Kind>) \
	{ \
		VELMOR_NATIVE_SELF(Kind); \
		ArrayInsert(self, param[1].i, DynArrayValue<Kind>::Read(param[2])); \
		return 0; \
	}

DYNARRAY_COMMON_NATIVES(FDynArray_I8)
DYNARRAY_STORE_NATIVES(FDynArray_I8)
DYNARRAY_COMMON_NATIVES(FDynArray_I16)
DYNARRAY_STORE_NATIVES(FDynArray_I16)
DYNARRAY_COMMON_NATIVES(FDynArray_I32)
DYNARRAY_STORE_NATIVES(FDynArray_I32)
DYNARRAY_COMMON_NATIVES(FDynArray_F32)
DYNARRAY_STORE_NATIVES(FDynArray_F32)
DYNARRAY_COMMON_NATIVES(FDynArray_F64)
DYNARRAY_STORE_NATIVES(FDynArray_F64)
DYNARRAY_COMMON_NATIVES(FDynArray_Ptr)
DYNARRAY_STORE_NATIVES(FDynArray_Ptr)
DYNARRAY_COMMON_NATIVES(FDynArray_String)
DYNARRAY_STORE_NATIVES(FDynArray_String)
DYNARRAY_COMMON_NATIVES(FDynArray_Obj)

VELMOR_NATIVE_DIRECT(FDynArray_Obj, Copy, &ObjArrayCopy)
{
	VELMOR_NATIVE_SELF(FDynArray_Obj);
	ObjArrayCopy(self, OtherArray<FDynArray_Obj>(param));
	return 0;
}

VELMOR_NATIVE_DIRECT(FDynArray_Obj, Move, &ObjArrayMove)
{
	VELMOR_NATIVE_SELF(FDynArray_Obj);
	ObjArrayMove(self, OtherArray<FDynArray_Obj>(param));
	return 0;
}

VELMOR_NATIVE_DIRECT(FDynArray_Obj, Append, &ObjArrayAppend)
{
	VELMOR_NATIVE_SELF(FDynArray_Obj);
	ObjArrayAppend(self, OtherArray<FDynArray_Obj>(param));
	return 0;
}

VELMOR_NATIVE_DIRECT(FDynArray_Obj, Push, &ObjArrayPush)
{
	VELMOR_NATIVE_SELF(FDynArray_Obj);
	return NativeReturnInt(ret, returnCount, ObjArrayPush(self, DynArrayValue<FDynArray_Obj>::Read(param[1])));
}

VELMOR_NATIVE_DIRECT(FDynArray_Obj, Insert, &ObjArrayInsert)
{
	VELMOR_NATIVE_SELF(FDynArray_Obj);
	ObjArrayInsert(self, param[1].i, DynArrayValue<FDynArray_Obj>::Read(param[2]));
	return 0;
}

// PushV: the values lie between self and the last argument, which points at
// one register-type code per argument slot (self's included).
namespace
{
template<class Array, class Convert>
int PushVariadic(Array* self, VMValue* param, int paramCount, VMReturn* ret, int returnCount, Convert convert)
{
	if (paramCount >= 2)
	{
		VMCheckArraySize(size_t(self->Size()) + unsigned(paramCount - 2));
		const auto* codes = static_cast<const uint8_t*>(param[paramCount - 1].a);
		for (int i = 1; i < paramCount - 1; i++)
		{
			self->Push(convert(param[i], codes[i]));
		}
	}
	return NativeReturnInt(ret, returnCount, int(self->Size()) - 1);
}
}

VELMOR_NATIVE(FDynArray_I32, PushV)
{
	VELMOR_NATIVE_SELF(FDynArray_I32);
	return PushVariadic(self, param, paramCount, ret, returnCount, [](const VMValue& value, uint8_t code) -> int32_t {
		if (code == REGT_INT)
		{
			return value.i;
		}
		if (code == REGT_FLOAT)
		{
			// Truncated like the VM's float-to-int cast, which saturates
			// instead of leaving out-of-range values undefined.
			return std::isnan(value.f) ? 0 : int32_t(std::trunc(std::clamp(value.f, double(INT_MIN), double(INT_MAX))));
		}
		ThrowAbortException(X_OTHER, "Invalid parameter in pushv, int expected");
	});
}

VELMOR_NATIVE(FDynArray_String, PushV)
{
	VELMOR_NATIVE_SELF(FDynArray_String);
	return PushVariadic(self, param, paramCount, ret, returnCount, [](const VMValue& value, uint8_t code) -> const FString& {
		if (code != REGT_STRING)
		{
			ThrowAbortException(X_OTHER, "Invalid parameter in pushv, string expected");
		}
		return *static_cast<const FString*>(value.a);
	});
}

// Size() of every array kind reads the count, which a TArray keeps right
// after its data pointer; the compiler turns the call into a read of this
// field of the backing struct.
#define DYNARRAY_SIZE_FIELD(Kind) \
	static NativeFieldRecord Kind##_Size_FieldRecord = { #Kind, "Size", sizeof(void*), uint32_t(sizeof(uint32_t)), 0 }; \
	static NativeFieldRecord* Kind##_Size_FieldSlot VELMOR_REGISTRATION(freg) = &Kind##_Size_FieldRecord;

DYNARRAY_SIZE_FIELD(FDynArray_I8)
DYNARRAY_SIZE_FIELD(FDynArray_I16)
DYNARRAY_SIZE_FIELD(FDynArray_I32)
DYNARRAY_SIZE_FIELD(FDynArray_F32)
DYNARRAY_SIZE_FIELD(FDynArray_F64)
DYNARRAY_SIZE_FIELD(FDynArray_Ptr)
DYNARRAY_SIZE_FIELD(FDynArray_Obj)
DYNARRAY_SIZE_FIELD(FDynArray_String)
