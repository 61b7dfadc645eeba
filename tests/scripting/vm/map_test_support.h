#pragma once
// Shared helpers of the map and map-iterator tests: the script world with the
// native registry built, calls of registered natives, map values made by
// their types, and the sixteen storage layouts as a table of cases with
// sample keys and values.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "scripting/vm/map_types.h"
#include "scripting/vm/script_maps.h"
#include "symbols_support.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "vm_test_support.h"
#include "scripting/vm/natives.h"

namespace maptest
{

// Writes through a fresh serializer and returns the JSON text.
inline std::string Saved(const std::function<void(FSerializer&)>& write)
{
	FSerializer arc;
	EXPECT_TRUE(arc.OpenWriter());
	write(arc);
	std::string text = arc.GetOutput();
	arc.Close();
	return text;
}

// Reads with the map type; the reader's error count stays with the reader.
inline bool Load(PMap* type, const std::string& json, const char* key, void* map, int* errors = nullptr)
{
	FSerializer reader;
	EXPECT_TRUE(reader.OpenReader(json.data(), json.size()));
	const bool result = type->ReadValue(reader, key, map);
	if (errors != nullptr)
	{
		*errors = reader.mErrors;
	}
	reader.mErrors = 0;
	reader.Close();
	return result;
}

inline constexpr const char* NullSelfMessage =
	"VM execution aborted: tried to read from address zero. In function parameter \"self\"";

inline std::string FormatAbort(const char* text)
{
	return std::string("VM execution aborted: string format failed. ") + text;
}

class MapWorld : public symtest::ScriptWorld
{
protected:
	void SetUp() override
	{
		ScriptWorld::SetUp();
		InitImports();
		for (DObject*& object : SampleObjects)
		{
			object = new DObject;
		}
	}

	void TearDown() override
	{
		for (DObject*& object : SampleObjects)
		{
			object = nullptr;
		}
		ScriptWorld::TearDown();
	}

	static const NativeFunctionRecord* Record(const char* cls, const char* method)
	{
		return FindFunction(NewStruct(cls, nullptr, true), method);
	}

	static VMFunction* Native(const char* cls, const char* method)
	{
		const NativeFunctionRecord* record = Record(cls, method);
		EXPECT_NE(record, nullptr) << cls << "." << method;
		return record != nullptr ? *record->Variable : nullptr;
	}

public:
	// Object values for the layouts that hold objects; freed with the world.
	static inline DObject* SampleObjects[4] = {};
};

// The slot a native writes one result of the VM form of T into.
template<class T>
struct ResultSlot;

template<>
struct ResultSlot<unsigned>
{
	int Storage = -12345;
	VMReturn Return() { return VMReturn(&Storage); }
	unsigned Get() const { return unsigned(Storage); }
};

template<>
struct ResultSlot<int>
{
	int Storage = -12345;
	VMReturn Return() { return VMReturn(&Storage); }
	int Get() const { return Storage; }
};

template<>
struct ResultSlot<double>
{
	double Storage = -12345.5;
	VMReturn Return() { return VMReturn(&Storage); }
	double Get() const { return Storage; }
};

template<>
struct ResultSlot<void*>
{
	void* Storage = reinterpret_cast<void*>(uintptr_t(0xDEAD0));
	VMReturn Return() { return VMReturn(&Storage); }
	void* Get() const { return Storage; }
};

template<>
struct ResultSlot<DObject*>
{
	void* Storage = reinterpret_cast<void*>(uintptr_t(0xDEAD0));
	VMReturn Return() { return VMReturn(&Storage); }
	DObject* Get() const { return static_cast<DObject*>(Storage); }
};

template<>
struct ResultSlot<FString>
{
	FString Storage = "(unset)";
	VMReturn Return() { return VMReturn(&Storage); }
	FString Get() const { return Storage; }
};

inline void Call(VMFunction* function, std::initializer_list<VMValue> args, int resultCount = 0)
{
	std::vector<VMValue> params(args);
	VMCall(function, params.data(), int(params.size()), nullptr, resultCount);
}

template<class T>
T CallFor(VMFunction* function, std::initializer_list<VMValue> args)
{
	std::vector<VMValue> params(args);
	ResultSlot<T> slot;
	VMReturn ret = slot.Return();
	EXPECT_EQ(VMCall(function, params.data(), int(params.size()), &ret, 1), 1);
	return slot.Get();
}

inline VMValue Arg(unsigned value)
{
	return VMValue(int(value));
}

inline VMValue Arg(double value)
{
	return VMValue(value);
}

inline VMValue Arg(DObject* value)
{
	return VMValue(value);
}

inline VMValue Arg(void* value)
{
	return VMValue(value);
}

// The caller keeps the string alive for the call.
inline VMValue Arg(const FString& value)
{
	return VMValue(&value);
}

// A value of a map or iterator type, made and destroyed by the type.
template<class T>
class TypedValue
{
public:
	explicit TypedValue(const PType* valueType) : type(valueType) { type->InitializeValue(bytes, nullptr); }
	~TypedValue() { type->DestroyValue(bytes); }
	TypedValue(const TypedValue&) = delete;
	TypedValue& operator=(const TypedValue&) = delete;

	T* operator->() { return reinterpret_cast<T*>(bytes); }
	T* get() { return reinterpret_cast<T*>(bytes); }
	void* address() { return bytes; }

private:
	const PType* type;
	alignas(8) uint8_t bytes[32];
};

// Pointer values of the untyped layout point in here.
inline int PointerTargets[4];

inline constexpr const char* LayoutNames[16] = {
	"I32_I8", "I32_I16", "I32_I32", "I32_F32", "I32_F64", "I32_Obj", "I32_Ptr", "I32_Str",
	"Str_I8", "Str_I16", "Str_I32", "Str_F32", "Str_F64", "Str_Obj", "Str_Ptr", "Str_Str",
};

// One storage layout: its map and iterator types, the script types that
// select it, and sample keys and values in the forms its natives take.
template<class M, class I, int Kind>
struct Layout
{
	using Map = M;
	using Iterator = I;
	using Key = std::conditional_t<M::StringKeys, FString, unsigned>;
	using Value = typename M::Result;
	static constexpr int BackingKind = Kind;

	static std::string MapName() { return std::string("Map_") + LayoutNames[Kind]; }
	static std::string IteratorName() { return std::string("MapIterator_") + LayoutNames[Kind]; }

	static PType* KeyType()
	{
		if constexpr (M::StringKeys)
		{
			return BuiltinString;
		}
		else
		{
			return BuiltinInt32;
		}
	}

	static PType* ValueType()
	{
		using V = typename M::ValueType;
		if constexpr (std::is_same_v<V, uint8_t>) return BuiltinUInt8;
		else if constexpr (std::is_same_v<V, uint16_t>) return BuiltinInt16;
		else if constexpr (std::is_same_v<V, uint32_t>) return BuiltinInt32;
		else if constexpr (std::is_same_v<V, float>) return BuiltinFloat32;
		else if constexpr (std::is_same_v<V, double>) return BuiltinFloat64;
		else if constexpr (M::ObjectValues) return NewPointer(RUNTIME_CLASS(DObject), false);
		else if constexpr (M::StringValues) return BuiltinString;
		else return BuiltinVoidPointer;
	}

	// Distinct for distinct i.
	static Key SampleKey(int i)
	{
		if constexpr (M::StringKeys)
		{
			FString key;
			key.Format("key%d", i);
			return key;
		}
		else
		{
			return unsigned(i * 37 + 5);
		}
	}

	// Distinct for i from 0 to 3, and never the default value; every one is
	// stored exactly in the layout.
	static Value SampleValue(int i)
	{
		using V = typename M::ValueType;
		if constexpr (M::StringValues)
		{
			FString value;
			value.Format("value%d", i);
			return value;
		}
		else if constexpr (M::ObjectValues)
		{
			return MapWorld::SampleObjects[i % 4];
		}
		else if constexpr (std::is_same_v<V, void*>)
		{
			return &PointerTargets[i % 4];
		}
		else if constexpr (std::is_floating_point_v<V>)
		{
			return 0.25 * (i % 4 + 1);
		}
		else
		{
			return unsigned(i % 4 + 1) * 50;
		}
	}
};

using AllLayouts = ::testing::Types<
	Layout<FMap_I32_I8, FMapIterator_I32_I8, 0>,
	Layout<FMap_I32_I16, FMapIterator_I32_I16, 1>,
	Layout<FMap_I32_I32, FMapIterator_I32_I32, 2>,
	Layout<FMap_I32_F32, FMapIterator_I32_F32, 3>,
	Layout<FMap_I32_F64, FMapIterator_I32_F64, 4>,
	Layout<FMap_I32_Obj, FMapIterator_I32_Obj, 5>,
	Layout<FMap_I32_Ptr, FMapIterator_I32_Ptr, 6>,
	Layout<FMap_I32_Str, FMapIterator_I32_Str, 7>,
	Layout<FMap_Str_I8, FMapIterator_Str_I8, 8>,
	Layout<FMap_Str_I16, FMapIterator_Str_I16, 9>,
	Layout<FMap_Str_I32, FMapIterator_Str_I32, 10>,
	Layout<FMap_Str_F32, FMapIterator_Str_F32, 11>,
	Layout<FMap_Str_F64, FMapIterator_Str_F64, 12>,
	Layout<FMap_Str_Obj, FMapIterator_Str_Obj, 13>,
	Layout<FMap_Str_Ptr, FMapIterator_Str_Ptr, 14>,
	Layout<FMap_Str_Str, FMapIterator_Str_Str, 15>>;

struct LayoutNameGenerator
{
	template<class L>
	static std::string GetName(int)
	{
		return LayoutNames[L::BackingKind];
	}
};

}
