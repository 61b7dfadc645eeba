#pragma once
// How the VM entries of the map and map-iterator natives read their
// arguments and write their results: keys and values in the forms of the
// map's layout, strings by reference.

#include <type_traits>

#include "scripting/vm/script_maps.h"
#include "scripting/vm/natives.h"

namespace MapNativeArgs
{

// The map or iterator an argument slot points at; a null one aborts the
// script before anything changes. One test for every layout.
inline void* RequiredAddress(VMValue* param, int paramCount, int index, const char* name)
{
	if (paramCount <= index || param[index].a == nullptr)
	{
		NullParam(name);
	}
	return param[index].a;
}

template<class T>
T* Required(VMValue* param, int paramCount, int index, const char* name)
{
	return static_cast<T*>(RequiredAddress(param, paramCount, index, name));
}

template<class M>
typename M::KeyArg Key(const VMValue& param)
{
	if constexpr (M::StringKeys)
	{
		return *static_cast<const FString*>(param.a);
	}
	else
	{
		return unsigned(param.i);
	}
}

template<class M>
typename M::ValueArg Value(const VMValue& param)
{
	using V = typename M::ValueType;
	if constexpr (M::StringValues)
	{
		return *static_cast<const FString*>(param.a);
	}
	else if constexpr (std::is_integral_v<V>)
	{
		return unsigned(param.i);
	}
	else if constexpr (std::is_floating_point_v<V>)
	{
		return param.f;
	}
	else if constexpr (M::ObjectValues)
	{
		return static_cast<DObject*>(param.a);
	}
	else
	{
		return param.a;
	}
}

inline void Store(VMReturn& ret, unsigned int value)
{
	ret.SetInt(int(value));
}

inline void Store(VMReturn& ret, int value)
{
	ret.SetInt(value);
}

inline void Store(VMReturn& ret, double value)
{
	ret.SetFloat(value);
}

inline void Store(VMReturn& ret, void* value)
{
	ret.SetPointer(value);
}

inline void Store(VMReturn& ret, const FString& value)
{
	ret.SetString(value);
}

// The VM entries' shared bodies (map_natives.cpp): the null tests of the
// map arguments and the writing of results, once for all layouts. Each
// layout's entry hands them a small function doing its typed work on
// checked arguments; they are not inlined, which would copy them back into
// every layout.
using PairWork = void (*)(void* self, void* other);
using ArgumentWork = void (*)(void* self, VMValue* param);
template<class R>
using ResultWork = R (*)(void* self, VMValue* param);
using StringWork = void (*)(void* self, VMValue* param, FString& result);
template<class R>
using FoundWork = R (*)(void* self, VMValue* param, int& found);
using FoundStringWork = void (*)(void* self, VMValue* param, FString& result, int& found);

// Self and another map of the layout ("other"), no result.
int RunOnPair(VMValue* param, int paramCount, PairWork work);
// Self and the arguments after it, no result.
int RunWithArguments(VMValue* param, int paramCount, ArgumentWork work);
// Self and the arguments after it, one result.
template<class R>
int RunForResult(VMValue* param, int paramCount, VMReturn* ret, int returnCount, ResultWork<R> work);
int RunForString(VMValue* param, int paramCount, VMReturn* ret, int returnCount, StringWork work);
// A value and whether it was found: two results.
template<class R>
int RunForFound(VMValue* param, int paramCount, VMReturn* ret, int returnCount, FoundWork<R> work);
int RunForFoundString(VMValue* param, int paramCount, VMReturn* ret, int returnCount, FoundStringWork work);

// One result, written only when the caller asked for it.
template<class T>
int Result(VMReturn* ret, int returnCount, const T& value)
{
	if (returnCount < 1)
	{
		return 0;
	}
	Store(ret[0], value);
	return 1;
}

}
