#pragma once
// Shared helpers of the map and map-iterator tests: the script world with the
// native registry built, calls of registered natives, map values made by
// their types, and the sixteen storage layouts as a table of cases with
// sample keys and values.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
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
struct ResultSlot<DObject*>
{
	void* Storage = reinterpret_cast<void*>(uintptr_t(0xDEAD0));
	VMReturn Return() { return VMReturn(&Storage); }
	DObject* Get() const { return static_cast<DObject*>(Storage); }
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

// One storage layout for the typed suites: its map and iterator types and
// the script types that select it. The suites' bodies take it as a
// LayoutCase (CaseOf below).
template<class M, class I, int Kind>
struct Layout
{
	using Map = M;
	using Iterator = I;
	static constexpr int BackingKind = Kind;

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

// A key or value in the form the natives take and give, whatever the
// layout: integers as unsigned, both float widths as double, objects and
// untyped pointers as addresses, strings by address of an FString. The test
// bodies that run over every layout use this form, so each body is compiled
// once rather than once per layout.
enum class SampleForm
{
	Integer,
	Float,
	Pointer,
	String,
};

struct Sample
{
	SampleForm Form = SampleForm::Integer;
	unsigned Integer = 0;
	double Number = 0;
	void* Pointer = nullptr;
	FString Text;

	// The default value of a form: what absent keys read as.
	static Sample Default(SampleForm form)
	{
		Sample sample;
		sample.Form = form;
		return sample;
	}

	// The caller keeps the sample alive for the call.
	VMValue Arg() const
	{
		switch (Form)
		{
		case SampleForm::Integer: return VMValue(int(Integer));
		case SampleForm::Float: return VMValue(Number);
		case SampleForm::Pointer: return VMValue(Pointer);
		case SampleForm::String: return VMValue(&Text);
		}
		return VMValue();
	}

	bool operator==(const Sample& other) const
	{
		if (Form != other.Form)
		{
			return false;
		}
		switch (Form)
		{
		case SampleForm::Integer: return Integer == other.Integer;
		case SampleForm::Float: return Number == other.Number;
		case SampleForm::Pointer: return Pointer == other.Pointer;
		case SampleForm::String: return Text == other.Text;
		}
		return false;
	}
};

inline void PrintTo(const Sample& sample, std::ostream* out)
{
	switch (sample.Form)
	{
	case SampleForm::Integer: *out << sample.Integer; break;
	case SampleForm::Float: *out << sample.Number; break;
	case SampleForm::Pointer: *out << sample.Pointer; break;
	case SampleForm::String: *out << '"' << sample.Text.GetChars() << '"'; break;
	}
}

// The slot a native writes one result of a form into. It holds a mark that
// no sample equals until the native writes it.
class SampleSlot
{
public:
	explicit SampleSlot(SampleForm form) : form(form) {}
	SampleSlot(const SampleSlot&) = delete;
	SampleSlot& operator=(const SampleSlot&) = delete;

	VMReturn Return()
	{
		switch (form)
		{
		case SampleForm::Integer: return VMReturn(&integer);
		case SampleForm::Float: return VMReturn(&number);
		case SampleForm::Pointer: return VMReturn(&pointer);
		case SampleForm::String: return VMReturn(&text);
		}
		return VMReturn();
	}

	Sample Get() const
	{
		Sample sample = Sample::Default(form);
		sample.Integer = unsigned(integer);
		sample.Number = number;
		sample.Pointer = pointer;
		sample.Text = text;
		return sample;
	}

private:
	SampleForm form;
	int integer = -12345;
	double number = -12345.5;
	void* pointer = reinterpret_cast<void*>(uintptr_t(0xDEAD0));
	FString text = "(unset)";
};

// A native's one result in the form of a sample.
inline Sample CallForSample(VMFunction* function, SampleForm form, std::initializer_list<VMValue> args)
{
	std::vector<VMValue> params(args);
	SampleSlot slot(form);
	VMReturn ret = slot.Return();
	EXPECT_EQ(VMCall(function, params.data(), int(params.size()), &ret, 1), 1);
	return slot.Get();
}

// Calls of the direct entries registered with the natives, with samples.
// A direct entry takes its map or iterator by address and its keys and
// values in the layout's forms, so the call's type follows from the two
// forms: at most eight variants, whatever the layout.
template<class T>
struct FormTag
{
	using Type = T;
};

template<class T>
using DirectArg = std::conditional_t<std::is_same_v<T, FString>, const FString&, T>;

template<class Visit>
auto VisitKeyForm(SampleForm form, Visit&& visit)
{
	if (form == SampleForm::String)
	{
		return visit(FormTag<FString>());
	}
	return visit(FormTag<unsigned>());
}

template<class Visit>
auto VisitValueForm(SampleForm form, Visit&& visit)
{
	switch (form)
	{
	case SampleForm::Integer: return visit(FormTag<unsigned>());
	case SampleForm::Float: return visit(FormTag<double>());
	case SampleForm::Pointer: return visit(FormTag<void*>());
	case SampleForm::String: break;
	}
	return visit(FormTag<FString>());
}

template<class T>
DirectArg<T> Pass(const Sample& sample)
{
	if constexpr (std::is_same_v<T, unsigned>) return sample.Integer;
	else if constexpr (std::is_same_v<T, double>) return sample.Number;
	else if constexpr (std::is_same_v<T, void*>) return sample.Pointer;
	else return sample.Text;
}

inline Sample Wrap(unsigned value)
{
	Sample sample = Sample::Default(SampleForm::Integer);
	sample.Integer = value;
	return sample;
}

inline Sample Wrap(double value)
{
	Sample sample = Sample::Default(SampleForm::Float);
	sample.Number = value;
	return sample;
}

inline Sample Wrap(void* value)
{
	Sample sample = Sample::Default(SampleForm::Pointer);
	sample.Pointer = value;
	return sample;
}

inline Sample Wrap(const FString& value)
{
	Sample sample = Sample::Default(SampleForm::String);
	sample.Text = value;
	return sample;
}

// Insert(self, key, value) and SetValue(self, value).
inline void DirectInsert(void* entry, SampleForm keyForm, SampleForm valueForm, void* map, const Sample& key, const Sample& value)
{
	VisitKeyForm(keyForm, [&](auto keyTag) {
		using K = typename decltype(keyTag)::Type;
		VisitValueForm(valueForm, [&](auto valueTag) {
			using V = typename decltype(valueTag)::Type;
			reinterpret_cast<void (*)(void*, DirectArg<K>, DirectArg<V>)>(entry)(map, Pass<K>(key), Pass<V>(value));
		});
	});
}

inline void DirectSetValue(void* entry, SampleForm valueForm, void* iterator, const Sample& value)
{
	VisitValueForm(valueForm, [&](auto valueTag) {
		using V = typename decltype(valueTag)::Type;
		reinterpret_cast<void (*)(void*, DirectArg<V>)>(entry)(iterator, Pass<V>(value));
	});
}

// CheckKey(self, key).
inline int DirectCheckKey(void* entry, SampleForm keyForm, void* map, const Sample& key)
{
	return VisitKeyForm(keyForm, [&](auto keyTag) {
		using K = typename decltype(keyTag)::Type;
		return reinterpret_cast<int (*)(void*, DirectArg<K>)>(entry)(map, Pass<K>(key));
	});
}

// Get(self, key), or with found, CheckValue(self, key, found). String
// values come back through an out argument.
inline Sample DirectLookup(void* entry, SampleForm keyForm, SampleForm valueForm, void* map, const Sample& key, int* found = nullptr)
{
	return VisitKeyForm(keyForm, [&](auto keyTag) {
		using K = typename decltype(keyTag)::Type;
		return VisitValueForm(valueForm, [&](auto valueTag) {
			using V = typename decltype(valueTag)::Type;
			if constexpr (std::is_same_v<V, FString>)
			{
				FString value;
				if (found != nullptr)
				{
					reinterpret_cast<void (*)(void*, DirectArg<K>, FString&, int&)>(entry)(map, Pass<K>(key), value, *found);
				}
				else
				{
					reinterpret_cast<void (*)(void*, DirectArg<K>, FString&)>(entry)(map, Pass<K>(key), value);
				}
				return Wrap(value);
			}
			else if (found != nullptr)
			{
				return Wrap(reinterpret_cast<V (*)(void*, DirectArg<K>, int&)>(entry)(map, Pass<K>(key), *found));
			}
			else
			{
				return Wrap(reinterpret_cast<V (*)(void*, DirectArg<K>)>(entry)(map, Pass<K>(key)));
			}
		});
	});
}

// An iterator's GetKey or GetValue, of the given form.
inline Sample DirectRead(void* entry, SampleForm form, void* iterator)
{
	return VisitValueForm(form, [&](auto tag) {
		using T = typename decltype(tag)::Type;
		if constexpr (std::is_same_v<T, FString>)
		{
			FString value;
			reinterpret_cast<void (*)(void*, FString&)>(entry)(iterator, value);
			return Wrap(value);
		}
		else
		{
			return Wrap(reinterpret_cast<T (*)(void*)>(entry)(iterator));
		}
	});
}

// One storage layout as plain data: what the bodies that run over every
// layout need of it. Map and iterator values are handled as bytes made by
// their types; the two accessors are the only per-layout code.
struct LayoutCase
{
	int Kind;
	SampleForm KeyForm;
	SampleForm ValueForm;
	bool ObjectValues;
	PType* (*KeyType)();
	PType* (*ValueType)();
	FNMapInfo* (*Info)(void* map);
	unsigned (*NodeCount)(void* map);

	std::string MapName() const { return std::string("Map_") + LayoutNames[Kind]; }
	std::string IteratorName() const { return std::string("MapIterator_") + LayoutNames[Kind]; }
	PMap* NewMapType() const { return NewMap(KeyType(), ValueType()); }
	PMapIterator* NewIteratorType() const { return NewMapIterator(KeyType(), ValueType()); }

	// Distinct for distinct i.
	Sample SampleKey(int i) const
	{
		Sample key = Sample::Default(KeyForm);
		if (KeyForm == SampleForm::String)
		{
			key.Text.Format("key%d", i);
		}
		else
		{
			key.Integer = unsigned(i * 37 + 5);
		}
		return key;
	}

	// Distinct for i from 0 to 3, and never the default value; every one is
	// stored exactly in the layout.
	Sample SampleValue(int i) const
	{
		Sample value = Sample::Default(ValueForm);
		switch (ValueForm)
		{
		case SampleForm::String:
			value.Text.Format("value%d", i);
			break;
		case SampleForm::Pointer:
			value.Pointer = ObjectValues ? static_cast<void*>(MapWorld::SampleObjects[i % 4])
										 : static_cast<void*>(&PointerTargets[i % 4]);
			break;
		case SampleForm::Float:
			value.Number = 0.25 * (i % 4 + 1);
			break;
		case SampleForm::Integer:
			value.Integer = unsigned(i % 4 + 1) * 50;
			break;
		}
		return value;
	}

	Sample DefaultValue() const { return Sample::Default(ValueForm); }
};

// Map and iterator values of any layout, made and destroyed by their types.
using LayoutValue = TypedValue<uint8_t>;

template<class L>
const LayoutCase& CaseOf()
{
	using M = typename L::Map;
	using V = typename M::ValueType;
	constexpr SampleForm valueForm = M::StringValues ? SampleForm::String
		: std::is_floating_point_v<V>               ? SampleForm::Float
		: std::is_integral_v<V>                     ? SampleForm::Integer
													: SampleForm::Pointer;
	static const LayoutCase layout = {
		L::BackingKind,
		M::StringKeys ? SampleForm::String : SampleForm::Integer,
		valueForm,
		M::ObjectValues,
		&L::KeyType,
		&L::ValueType,
		[](void* map) { return static_cast<M*>(map)->Info; },
		[](void* map) { return unsigned(static_cast<M*>(map)->Map.NodeCount()); },
	};
	return layout;
}

struct LayoutNameGenerator
{
	template<class L>
	static std::string GetName(int)
	{
		return LayoutNames[L::BackingKind];
	}
};

}
