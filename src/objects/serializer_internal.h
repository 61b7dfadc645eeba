#pragma once
// The serializer's document state, shared by the files that add value forms
// needing the JSON values themselves (the game-state references).

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "utility/engine_errors.h"
#include "objects/serializer.h"
#include "utility/tarray.h"

namespace SerializerDetail
{
// NaN and infinity are legal doubles of the engine (an unset cycler, a
// divided-by-zero script value); plain JSON has no spelling for them.
constexpr unsigned WriteFlags = rapidjson::kWriteNanAndInfFlag;
constexpr unsigned ParseFlags = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag;

using CompactWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator, WriteFlags>;
// The pretty writer keeps the library's default flags: it cannot be built
// with others.
using PrettyWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

inline const char* KeyText(const char* key)
{
	return key != nullptr ? key : "";
}
}

using SerializerDetail::CompactWriter;
using SerializerDetail::PrettyWriter;

struct FSerializerWriter
{
	rapidjson::StringBuffer buffer{ nullptr, 256 };
	std::unique_ptr<CompactWriter> compact;
	std::unique_ptr<PrettyWriter> pretty;
	// 1 for an object, 0 for an array
	std::vector<uint8_t> scopes;
	TArray<DObject*> objects;
	TMap<DObject*, int> objectIndex;
	bool finished = false;

	explicit FSerializerWriter(bool prettyPrint)
	{
		if (prettyPrint)
			pretty = std::make_unique<PrettyWriter>(buffer);
		else
			compact = std::make_unique<CompactWriter>(buffer);
	}

	template<class F>
	void Emit(F&& write)
	{
		if (pretty)
			write(*pretty);
		else
			write(*compact);
	}
};

struct FSerializerReader
{
	struct Scope
	{
		const rapidjson::Value* value;
		rapidjson::Value::ConstMemberIterator member;
		unsigned index;
	};

	std::vector<Scope> scopes;
	rapidjson::Document document;
	TArray<DObject*> objects;
	const rapidjson::Value* pending = nullptr;
	bool objectsRead = false;
	std::string parseError;

	void Push(const rapidjson::Value* value)
	{
		Scope scope{ value, {}, 0 };
		if (value->IsObject())
			scope.member = value->MemberBegin();
		scopes.push_back(scope);
	}

	const rapidjson::Value* Find(const char* key)
	{
		if (scopes.empty())
			return nullptr;
		Scope& top = scopes.back();
		if (top.value->IsArray())
		{
			if (top.index < top.value->Size())
				return &(*top.value)[top.index++];
			return nullptr;
		}
		if (!top.value->IsObject())
			return nullptr;
		if (key == nullptr)
		{
			const rapidjson::Value* value = pending;
			pending = nullptr;
			return value;
		}
		const size_t length = strlen(key);
		for (auto it = top.value->MemberBegin(); it != top.value->MemberEnd(); ++it)
		{
			if (it->name.GetStringLength() == length && memcmp(it->name.GetString(), key, length) == 0)
				return &it->value;
		}
		return nullptr;
	}
};

// The value writers of every file that adds value forms; each expects a
// serializer that is writing.
namespace SerializerDetail
{
// Every value goes through here: a value after the root was closed has no
// place in the document.
inline void BeginValue(FSerializer& arc, const char* key)
{
	if (arc.w->scopes.empty())
		I_Error("value written outside the document");
	arc.WriteKey(key);
}

inline void WriteText(FSerializer& arc, const char* key, const char* text)
{
	BeginValue(arc, key);
	const char* utf8 = StringToUnicode(text);
	arc.w->Emit([utf8](auto& writer) { writer.String(utf8, rapidjson::SizeType(strlen(utf8))); });
}

inline void WriteNull(FSerializer& arc, const char* key)
{
	BeginValue(arc, key);
	arc.w->Emit([](auto& writer) { writer.Null(); });
}

inline void WriteBool(FSerializer& arc, const char* key, bool value)
{
	BeginValue(arc, key);
	arc.w->Emit([value](auto& writer) { writer.Bool(value); });
}

inline void WriteInteger(FSerializer& arc, const char* key, int64_t value)
{
	BeginValue(arc, key);
	arc.w->Emit([value](auto& writer) { writer.Int64(value); });
}

inline void WriteUnsigned(FSerializer& arc, const char* key, uint64_t value)
{
	BeginValue(arc, key);
	arc.w->Emit([value](auto& writer) { writer.Uint64(value); });
}

// Whether a value equal to its default may be left out here.
template<class T>
bool Elide(FSerializer& arc, const T& value, const T* defaultValue)
{
	return defaultValue != nullptr && !serializeWithoutDefaults && arc.canSkip() && value == *defaultValue;
}
}
