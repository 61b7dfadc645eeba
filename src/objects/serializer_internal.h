#pragma once
// The serializer's document state, shared by the files that add value forms
// needing the JSON values themselves (the game-state references).

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/internal/dtoa.h>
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
// divided-by-zero script value); plain JSON has no spelling for them, so
// the writer spells them as the library's NaN-and-infinity flags do.
constexpr unsigned ParseFlags = rapidjson::kParseNanAndInfFlag;

// The pretty writer keeps the library's default flags: it cannot be built
// with others.
using PrettyWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Parses a saved text in place into `document`: the text ends with a zero
// byte at `length` and outlives the document. On failure the document is
// null and the message and offset say why. The common shapes of text are
// read by the serializer's own reader, the rest by the JSON library's;
// `plainFirst` false leaves all of it to the library, for comparing the two.
bool ParseSavedText(rapidjson::Document& document, char* text, size_t length, std::string& message, size_t& offset,
	bool plainFirst = true);

inline const char* KeyText(const char* key)
{
	return key != nullptr ? key : "";
}
}

using SerializerDetail::PrettyWriter;

// The compact text is put straight into the output buffer, spelled as the
// JSON library's compact writer spells it (its digits for doubles, its
// escapes), so saves stay byte-identical to those it wrote. The pretty form,
// for texts people read, goes through the library's writer.
struct FSerializerWriter
{
	rapidjson::StringBuffer buffer{ nullptr, 256 };
	std::unique_ptr<PrettyWriter> pretty;
	// 1 for an object, 0 for an array
	std::vector<uint8_t> scopes;
	TArray<DObject*> objects;
	TMap<DObject*, int> objectIndex;
	bool finished = false;
	// Whether the next key, or element of an array, follows another.
	bool separate = false;

	explicit FSerializerWriter(bool prettyPrint)
	{
		if (prettyPrint)
			pretty = std::make_unique<PrettyWriter>(buffer);
	}

	void StartObject() { pretty ? void(pretty->StartObject()) : Open('{'); }
	void EndObject() { pretty ? void(pretty->EndObject()) : Close('}'); }
	void StartArray() { pretty ? void(pretty->StartArray()) : Open('['); }
	void EndArray() { pretty ? void(pretty->EndArray()) : Close(']'); }

	void Key(const char* key)
	{
		if (pretty)
			return void(pretty->Key(key));
		if (separate)
			Put(',');
		Quoted(key);
		Put(':');
		separate = false;
	}

	void Null()
	{
		if (pretty)
			return void(pretty->Null());
		Literal("null", 4);
	}
	void Bool(bool value)
	{
		if (pretty)
			return void(pretty->Bool(value));
		value ? Literal("true", 4) : Literal("false", 5);
	}

	void Int64(int64_t value)
	{
		if (pretty)
			return void(pretty->Int64(value));
		Number(value);
	}
	void Uint64(uint64_t value)
	{
		if (pretty)
			return void(pretty->Uint64(value));
		Number(value);
	}

	void Double(double value)
	{
		if (pretty)
			return void(pretty->Double(value));
		if (std::isnan(value))
			return Literal("NaN", 3);
		if (std::isinf(value))
			return value < 0 ? Literal("-Infinity", 9) : Literal("Infinity", 8);
		BeginScalar();
		// The library's longest double: a sign, 17 digits, a point, a zero
		// and an exponent of four.
		constexpr size_t Longest = 25;
		char* out = buffer.Push(Longest);
		buffer.Pop(Longest - size_t(rapidjson::internal::dtoa(value, out) - out));
	}

	// A zero-terminated UTF-8 string.
	void String(const char* text)
	{
		if (pretty)
			return void(pretty->String(text));
		BeginScalar();
		Quoted(text);
	}

	void String(const char* text, size_t length)
	{
		if (pretty)
			return void(pretty->String(text, rapidjson::SizeType(length)));
		BeginScalar();
		Quoted(text, length);
	}

private:
	// The library's escapes: control characters, the quote and the
	// backslash; everything else, bytes past ASCII included, goes as it is.
	static constexpr char Escapes[256] = {
		'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'b', 't', 'n', 'u', 'f', 'r', 'u', 'u',
		'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u',
		0, 0, '"', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\\', 0, 0, 0,
	};

	void Quoted(const char* text)
	{
		// Keys and most texts need no escape: one pass finds their end.
		const char* end = text;
		while (Escapes[uint8_t(*end)] == 0)
			end++;
		if (*end != 0)
			return Quoted(text, strlen(text));
		Put('"');
		Append(text, size_t(end - text));
		Put('"');
	}

	void Quoted(const char* text, size_t length)
	{
		Put('"');
		size_t plain = 0;
		for (size_t i = 0; i < length; i++)
		{
			const uint8_t c = uint8_t(text[i]);
			const char escape = Escapes[c];
			if (escape == 0)
				continue;
			Append(text + plain, i - plain);
			plain = i + 1;
			Put('\\');
			Put(escape);
			if (escape == 'u')
			{
				static constexpr char Hex[] = "0123456789ABCDEF";
				char* out = buffer.Push(4);
				out[0] = '0';
				out[1] = '0';
				out[2] = Hex[c >> 4];
				out[3] = Hex[c & 15];
			}
		}
		Append(text + plain, length - plain);
		Put('"');
	}

	void Put(char c) { *buffer.Push(1) = c; }

	void Append(const char* text, size_t length)
	{
		if (length > 0)
			memcpy(buffer.Push(length), text, length);
	}

	// A value after another in an array, or the first after a key.
	void BeginScalar()
	{
		if (separate)
			Put(',');
		separate = true;
	}

	void Open(char bracket)
	{
		BeginScalar();
		Put(bracket);
		separate = false;
	}

	void Close(char bracket)
	{
		Put(bracket);
		separate = true;
	}

	void Literal(const char* text, size_t length)
	{
		BeginScalar();
		Append(text, length);
	}

	template<class Integer>
	void Number(Integer value)
	{
		BeginScalar();
		constexpr size_t Longest = 20;
		char* out = buffer.Push(Longest);
		buffer.Pop(Longest - size_t(std::to_chars(out, out + Longest, value).ptr - out));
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
		// The leading members known to have names unlike each other, and a
		// bit per name hash of theirs: a member found as the expected one
		// is the first of its name once it joins them.
		unsigned distinctMembers;
		uint64_t distinctHashes;
		// The scope's key index in keySlots, made when a read does not find
		// its key as the expected member: start, and size minus one (0 while
		// there is none).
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
		Scope scope{ value, {}, 0, 0, false, 0, 0, uint32_t(keySlots.size()), 0 };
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

	// The same for a zero-terminated key, without its length: reading stops
	// at the key's end, and a name with a zero byte inside matches no key.
	static bool IsKey(const rapidjson::Value& name, const char* key)
	{
		const char* text = name.GetString();
		const size_t length = name.GetStringLength();
		for (size_t i = 0; i < length; i++)
		{
			if (key[i] != text[i] || key[i] == 0)
				return false;
		}
		return key[length] == 0;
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

	// Whether the members up to `member` have names unlike each other,
	// learnt once per member as the reads reach it: most names have a hash
	// bit of their own, and only a shared bit costs a comparison with the
	// earlier names. A repeated name marks the scope, whose reads then go
	// through the key index.
	static bool DistinctUpTo(Scope& scope, unsigned member)
	{
		const auto members = scope.value->MemberBegin();
		for (; scope.distinctMembers <= member; scope.distinctMembers++)
		{
			const rapidjson::Value& name = members[scope.distinctMembers].name;
			const size_t length = name.GetStringLength();
			const uint64_t bit = uint64_t(1) << (KeyHash(name.GetString(), length) >> 26);
			if (scope.distinctHashes & bit)
			{
				for (unsigned i = 0; i < scope.distinctMembers; i++)
				{
					if (SameKey(members[i].name, name.GetString(), length))
					{
						scope.repeatedKeys = true;
						return false;
					}
				}
			}
			scope.distinctHashes |= bit;
		}
		return true;
	}

	const rapidjson::Value* FindMember(Scope& scope, const char* key)
	{
		const auto members = scope.value->MemberBegin();
		const unsigned count = scope.value->MemberCount();
		unsigned found = count;
		if (count <= ScannedMembers)
		{
			for (unsigned i = 0; i < count && found == count; i++)
			{
				if (IsKey(members[i].name, key))
					found = i;
			}
			return found < count ? &members[found].value : nullptr;
		}
		// Once the index is made, the scope knows whether any name repeats.
		if (!scope.repeatedKeys && scope.expectedMember < count && IsKey(members[scope.expectedMember].name, key) &&
			(scope.slotMask != 0 || DistinctUpTo(scope, scope.expectedMember)))
			return &members[scope.expectedMember++].value;
		if (scope.slotMask == 0)
			BuildKeyIndex(scope);
		const size_t length = strlen(key);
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
	arc.w->String(StringToUnicode(text));
}

inline void WriteNull(FSerializer& arc, const char* key)
{
	BeginValue(arc, key);
	arc.w->Null();
}

inline void WriteBool(FSerializer& arc, const char* key, bool value)
{
	BeginValue(arc, key);
	arc.w->Bool(value);
}

inline void WriteInteger(FSerializer& arc, const char* key, int64_t value)
{
	BeginValue(arc, key);
	arc.w->Int64(value);
}

inline void WriteUnsigned(FSerializer& arc, const char* key, uint64_t value)
{
	BeginValue(arc, key);
	arc.w->Uint64(value);
}

// Whether a value equal to its default may be left out here.
template<class T>
bool Elide(FSerializer& arc, const T& value, const T* defaultValue)
{
	return defaultValue != nullptr && !serializeWithoutDefaults && arc.canSkip() && value == *defaultValue;
}
}
