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

#include "filesystem/files.h"
#include "utility/engine_errors.h"
#include "objects/serializer.h"
#include "utility/tarray.h"

namespace SerializerDetail
{
// NaN and infinity are legal doubles of the engine (an unset cycler, a
// divided-by-zero script value); plain JSON has no spelling for them.
constexpr unsigned WriteFlags = rapidjson::kWriteNanAndInfFlag;
constexpr unsigned ParseFlags = rapidjson::kParseNanAndInfFlag;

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
		// The member after the last one found: objects are read back in the
		// order they were written, so this is nearly always the next key. Not
		// used where a key repeats: the first of equal keys must win.
		unsigned expectedMember;
		bool repeatedKeys;
		// The scope's key index in keySlots, made on its first keyed read:
		// start, and size minus one (0 while there is none).
		uint32_t slotStart;
		uint32_t slotMask;
	};

	std::vector<Scope> scopes;
	// The key indexes of the open objects, innermost last: an index only
	// grows at the end, as only the innermost scope reads keys.
	std::vector<uint32_t> keySlots;
	// The parsed text and its end mark: the document's longer strings point
	// into it.
	FileSys::FileData text;
	rapidjson::Document document;
	TArray<DObject*> objects;
	const rapidjson::Value* pending = nullptr;
	bool objectsRead = false;
	std::string parseError;

	// Objects this small are cheaper to scan than to index.
	static constexpr unsigned ScannedMembers = 4;

	void Push(const rapidjson::Value* value)
	{
		Scope scope{ value, {}, 0, 0, false, uint32_t(keySlots.size()), 0 };
		if (value->IsObject())
			scope.member = value->MemberBegin();
		scopes.push_back(scope);
	}

	void Pop()
	{
		PopTo(scopes.size() - 1);
	}

	// Leaves the outer `depth` scopes open.
	void PopTo(size_t depth)
	{
		if (depth >= scopes.size())
			return;
		keySlots.resize(scopes[depth].slotStart);
		scopes.resize(depth);
	}

	// Length and three characters, without a loop: member names are short
	// and differ early or late, and each key is hashed once per read.
	static uint32_t KeyHash(const char* key, size_t length)
	{
		if (length == 0)
			return 0;
		const uint32_t bytes = uint32_t(uint8_t(key[0])) | uint32_t(uint8_t(key[length / 2])) << 8 |
			uint32_t(uint8_t(key[length - 1])) << 16 | uint32_t(length) << 24;
		const uint32_t hash = bytes * 0x9E3779B1u;
		return hash ^ (hash >> 16);
	}

	static bool SameKey(const rapidjson::Value& name, const char* key, size_t length)
	{
		return name.GetStringLength() == length && memcmp(name.GetString(), key, length) == 0;
	}

	// An open-addressed table of member numbers plus one, at least twice
	// the member count; the first of two equal keys keeps the slot, as a
	// scan would find it first.
	void BuildKeyIndex(Scope& scope)
	{
		const unsigned count = scope.value->MemberCount();
		uint32_t size = 8;
		while (size < 2 * count)
			size <<= 1;
		scope.slotStart = uint32_t(keySlots.size());
		scope.slotMask = size - 1;
		keySlots.resize(keySlots.size() + size, 0);
		uint32_t* slots = keySlots.data() + scope.slotStart;
		const auto members = scope.value->MemberBegin();
		for (unsigned i = 0; i < count; i++)
		{
			const rapidjson::Value& name = members[i].name;
			const size_t length = name.GetStringLength();
			for (uint32_t slot = KeyHash(name.GetString(), length) & scope.slotMask;; slot = (slot + 1) & scope.slotMask)
			{
				if (slots[slot] == 0)
				{
					slots[slot] = i + 1;
					break;
				}
				if (SameKey(members[slots[slot] - 1].name, name.GetString(), length))
				{
					scope.repeatedKeys = true;
					break;
				}
			}
		}
	}

	const rapidjson::Value* FindMember(Scope& scope, const char* key)
	{
		const size_t length = strlen(key);
		const auto members = scope.value->MemberBegin();
		const unsigned count = scope.value->MemberCount();
		unsigned found = count;
		if (count <= ScannedMembers)
		{
			for (unsigned i = 0; i < count && found == count; i++)
			{
				if (SameKey(members[i].name, key, length))
					found = i;
			}
			return found < count ? &members[found].value : nullptr;
		}
		if (scope.slotMask == 0)
			BuildKeyIndex(scope);
		if (!scope.repeatedKeys && scope.expectedMember < count && SameKey(members[scope.expectedMember].name, key, length))
			return &members[scope.expectedMember++].value;
		const uint32_t* slots = keySlots.data() + scope.slotStart;
		for (uint32_t slot = KeyHash(key, length) & scope.slotMask; slots[slot] != 0; slot = (slot + 1) & scope.slotMask)
		{
			if (SameKey(members[slots[slot] - 1].name, key, length))
			{
				found = slots[slot] - 1;
				break;
			}
		}
		if (found == count)
			return nullptr;
		scope.expectedMember = found + 1;
		return &members[found].value;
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
		return FindMember(top, key);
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
