#pragma once
// The script's dynamic arrays: one native struct per storage layout, each an
// engine TArray. Scripts reach them as "DynArray_I8" to "DynArray_String"
// (the registry drops the first letter), through the backing structs that
// PDynArray binds every dynamic-array type to.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"

class DObject;

// Integer elements narrower than 32 bits are stored unsigned; the script's
// signed view comes from the element type's load instruction.
using FDynArray_I8 = TArray<uint8_t>;
using FDynArray_I16 = TArray<uint16_t>;
using FDynArray_I32 = TArray<int32_t>;
using FDynArray_F32 = TArray<float>;
using FDynArray_F64 = TArray<double>;
using FDynArray_Ptr = TArray<void*>;
using FDynArray_Obj = TArray<DObject*>;
using FDynArray_String = TArray<FString>;

static_assert(sizeof(FDynArray_I32) == 16, "a dynamic array is storage, count and capacity in 16 bytes");
