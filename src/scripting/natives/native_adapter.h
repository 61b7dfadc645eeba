#pragma once
// The VM entry of a native made from its direct entry: the arguments are read
// from the VM values by the direct entry's parameter types, and its result is
// written into the first result slot when the caller asked for one. Suits the
// many small natives of map records whose VM entry only unpacks and packs.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "level/mapload/map_records.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/name.h"

namespace nativeadapter
{

// An argument the caller left out reads as 0, false, null or "".
template<class T>
T Arg(VMValue* param, int paramCount, int index)
{
	const bool given = index < paramCount;
	if constexpr (std::is_same_v<T, bool>)
	{
		return given && param[index].i != 0;
	}
	else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
	{
		return given ? T(param[index].i) : T(0);
	}
	else if constexpr (std::is_floating_point_v<T>)
	{
		return given ? T(param[index].f) : T(0);
	}
	else if constexpr (std::is_pointer_v<T>)
	{
		return given ? static_cast<T>(param[index].a) : nullptr;
	}
	else if constexpr (std::is_same_v<T, FString>)
	{
		return given && param[index].a != nullptr ? NativeStringParam(param, index) : FString();
	}
	else if constexpr (std::is_same_v<T, FName>)
	{
		return given ? NativeName(param[index].i) : FName(NAME_None);
	}
	else
	{
		static_assert(std::is_same_v<T, FTextureID>, "no VM form for this argument type");
		return FTextureID(given ? param[index].i : 0);
	}
}

template<class T>
int Result(VMReturn* ret, int returnCount, const T& value)
{
	if (returnCount < 1)
	{
		return 0;
	}
	if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_enum_v<T>)
	{
		ret[0].SetInt(int(value));
	}
	else if constexpr (std::is_floating_point_v<T>)
	{
		ret[0].SetFloat(double(value));
	}
	else if constexpr (std::is_pointer_v<T>)
	{
		ret[0].SetPointer(const_cast<void*>(static_cast<const void*>(value)));
	}
	else if constexpr (std::is_same_v<T, FString>)
	{
		ret[0].SetString(value);
	}
	else if constexpr (std::is_same_v<T, FTextureID>)
	{
		ret[0].SetInt(value.GetIndex());
	}
	else if constexpr (std::is_same_v<T, DVector2>)
	{
		const double components[2] = { value.X, value.Y };
		ret[0].SetVector(components, 2);
	}
	else
	{
		static_assert(std::is_same_v<T, DVector3>, "no VM form for this result type");
		const double components[3] = { value.X, value.Y, value.Z };
		ret[0].SetVector(components, 3);
	}
	return 1;
}

template<auto Function, bool HasSelf>
struct Entry;

template<class R, class... Args, R (*Function)(Args...), bool HasSelf>
struct Entry<Function, HasSelf>
{
	static int Call(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
	{
		if constexpr (HasSelf)
		{
			if (paramCount < 1 || param[0].a == nullptr) NullParam("\"self\"");
		}
		return Invoke(param, paramCount, ret, returnCount, std::index_sequence_for<Args...>{});
	}

	template<size_t... I>
	static int Invoke(VMValue* param, int paramCount, VMReturn* ret, int returnCount, std::index_sequence<I...>)
	{
		if constexpr (std::is_void_v<R>)
		{
			Function(Arg<std::remove_cvref_t<Args>>(param, paramCount, int(I))...);
			return 0;
		}
		else
		{
			return Result(ret, returnCount, Function(Arg<std::remove_cvref_t<Args>>(param, paramCount, int(I))...));
		}
	}
};

}

// Registers a method native (the struct or object first, never null) whose
// VM entry only unpacks the arguments of its direct entry.
#define VELMOR_NATIVE_METHOD(cls, name, direct) \
	VELMOR_NATIVE_DIRECT(cls, name, direct) \
	{ \
		return nativeadapter::Entry<direct, true>::Call(param, paramCount, ret, returnCount); \
	}

// The same for a static native, which takes no object.
#define VELMOR_NATIVE_STATIC(cls, name, direct) \
	VELMOR_NATIVE_DIRECT(cls, name, direct) \
	{ \
		return nativeadapter::Entry<direct, false>::Call(param, paramCount, ret, returnCount); \
	}
