#include "serializer.h"

#include "engineerrors.h"

#include <climits>
#include <string>
#include <vector>

#define RAPIDJSON_HAS_STDSTRING 1
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

bool serializeWithoutDefaults;

namespace
{
// NaN and infinity are legal doubles of the engine (an unset cycler, a
// divided-by-zero script value); plain JSON has no spelling for them.
constexpr unsigned WriteFlags = rapidjson::kWriteNanAndInfFlag;
constexpr unsigned ParseFlags = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag;

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator, WriteFlags>;
}

struct FSerializer::Writer
{
	rapidjson::StringBuffer buffer;
	JsonWriter writer{ buffer };
	bool finished = false;
	// true for an object, false for an array
	std::vector<bool> isObject;

	template<class F>
	void Emit(F&& write)
	{
		write(writer);
	}

	void Key(const char* key)
	{
		if (finished)
			I_Error("Serializer: the document is already closed");
		if (isObject.empty())
			I_Error("Serializer: value written outside the document");
		if (!isObject.back())
			return;
		if (key == nullptr)
			I_Error("Serializer: value without a key inside an object");
		Emit([key](auto& writer) { writer.Key(key); });
	}
};

struct FSerializer::Reader
{
	struct Frame
	{
		const rapidjson::Value* value;
		unsigned nextElement;
		std::string name;
	};

	rapidjson::Document document;
	std::vector<Frame> stack;

	// The value under key in the current object, or the next element of the
	// current array; null when there is none.
	const rapidjson::Value* Find(const char* key, std::string* name)
	{
		if (stack.empty())
			return nullptr;
		Frame& top = stack.back();
		if (top.value->IsArray())
		{
			const unsigned index = top.nextElement;
			if (index >= top.value->Size())
				return nullptr;
			top.nextElement++;
			if (name)
				*name = "[" + std::to_string(index) + "]";
			return &(*top.value)[index];
		}
		if (key == nullptr)
			return nullptr;
		auto member = top.value->FindMember(key);
		if (member == top.value->MemberEnd())
			return nullptr;
		if (name)
			*name = std::string(top.name.empty() ? "" : ".") + key;
		return &member->value;
	}

	std::string Path() const
	{
		std::string path;
		for (const Frame& frame : stack)
			path += frame.name;
		return path;
	}
};

FSerializer::FSerializer() = default;

FSerializer::~FSerializer()
{
	Close();
}

void FSerializer::Close()
{
	delete w;
	w = nullptr;
	delete r;
	r = nullptr;
}

void FSerializer::OpenWriter()
{
	Close();
	w = new Writer;
	w->Emit([](auto& writer) { writer.StartObject(); });
	w->isObject.push_back(true);
}

bool FSerializer::OpenReader(const char* buffer, size_t length)
{
	Close();
	r = new Reader;
	r->document.Parse<ParseFlags>(buffer, length);
	if (r->document.HasParseError() || !r->document.IsObject())
		return false;
	r->stack.push_back({ &r->document, 0, std::string() });
	return true;
}

const char* FSerializer::GetError() const
{
	if (r == nullptr)
		return "";
	if (r->document.HasParseError())
		return rapidjson::GetParseError_En(r->document.GetParseError());
	if (!r->document.IsObject())
		return "The document is not a JSON object";
	return "";
}

const char* FSerializer::GetOutput(size_t* length)
{
	if (w == nullptr)
		return nullptr;
	if (!w->finished)
	{
		if (w->isObject.size() != 1)
			I_Error("Serializer: %zu objects or arrays left open", w->isObject.size() - 1);
		w->Emit([](auto& writer) { writer.EndObject(); });
		w->isObject.clear();
		w->finished = true;
	}
	if (length)
		*length = w->buffer.GetSize();
	return w->buffer.GetString();
}

bool FSerializer::isWriting() const
{
	return w != nullptr;
}

bool FSerializer::isReading() const
{
	return r != nullptr;
}

bool FSerializer::BeginObject(const char* key)
{
	if (w)
	{
		w->Key(key);
		w->Emit([](auto& writer) { writer.StartObject(); });
		w->isObject.push_back(true);
		return true;
	}
	if (r)
	{
		std::string name;
		const rapidjson::Value* value = r->Find(key, &name);
		if (value == nullptr || !value->IsObject())
			return false;
		r->stack.push_back({ value, 0, name });
		return true;
	}
	return false;
}

void FSerializer::EndObject()
{
	if (w)
	{
		if (w->isObject.size() < 2 || !w->isObject.back())
			I_Error("Serializer: EndObject without a matching BeginObject");
		w->Emit([](auto& writer) { writer.EndObject(); });
		w->isObject.pop_back();
	}
	else if (r)
	{
		if (r->stack.size() < 2 || !r->stack.back().value->IsObject())
			I_Error("Serializer: EndObject without a matching BeginObject");
		r->stack.pop_back();
	}
}

bool FSerializer::BeginArray(const char* key)
{
	if (w)
	{
		w->Key(key);
		w->Emit([](auto& writer) { writer.StartArray(); });
		w->isObject.push_back(false);
		return true;
	}
	if (r)
	{
		std::string name;
		const rapidjson::Value* value = r->Find(key, &name);
		if (value == nullptr || !value->IsArray())
			return false;
		r->stack.push_back({ value, 0, name });
		return true;
	}
	return false;
}

void FSerializer::EndArray()
{
	if (w)
	{
		if (w->isObject.size() < 2 || w->isObject.back())
			I_Error("Serializer: EndArray without a matching BeginArray");
		w->Emit([](auto& writer) { writer.EndArray(); });
		w->isObject.pop_back();
	}
	else if (r)
	{
		if (r->stack.size() < 2 || !r->stack.back().value->IsArray())
			I_Error("Serializer: EndArray without a matching BeginArray");
		r->stack.pop_back();
	}
}

unsigned FSerializer::ArraySize()
{
	if (r == nullptr || r->stack.empty() || !r->stack.back().value->IsArray())
		return 0;
	return r->stack.back().value->Size();
}

void FSerializer::WriteInt(const char* key, int64_t value)
{
	w->Key(key);
	w->Emit([value](auto& writer) { writer.Int64(value); });
}

void FSerializer::WriteUInt(const char* key, uint64_t value)
{
	w->Key(key);
	w->Emit([value](auto& writer) { writer.Uint64(value); });
}

void FSerializer::WriteDouble(const char* key, double value)
{
	w->Key(key);
	w->Emit([value](auto& writer) { writer.Double(value); });
}

void FSerializer::WriteBool(const char* key, bool value)
{
	w->Key(key);
	w->Emit([value](auto& writer) { writer.Bool(value); });
}

// A failed read leaves the array position advanced, so that one bad element
// does not shift the rest.
FSerializer::ReadStatus FSerializer::ReadInt(const char* key, int64_t& value)
{
	const rapidjson::Value* found = r->Find(key, nullptr);
	if (found == nullptr)
		return ReadStatus::Missing;
	if (!found->IsInt64())
		return ReadStatus::WrongType;
	value = found->GetInt64();
	return ReadStatus::Ok;
}

FSerializer::ReadStatus FSerializer::ReadUInt(const char* key, uint64_t& value)
{
	const rapidjson::Value* found = r->Find(key, nullptr);
	if (found == nullptr)
		return ReadStatus::Missing;
	if (!found->IsUint64())
		return ReadStatus::WrongType;
	value = found->GetUint64();
	return ReadStatus::Ok;
}

FSerializer::ReadStatus FSerializer::ReadDouble(const char* key, double& value)
{
	const rapidjson::Value* found = r->Find(key, nullptr);
	if (found == nullptr)
		return ReadStatus::Missing;
	if (!found->IsNumber())
		return ReadStatus::WrongType;
	value = found->GetDouble();
	return ReadStatus::Ok;
}

FSerializer::ReadStatus FSerializer::ReadBool(const char* key, bool& value)
{
	const rapidjson::Value* found = r->Find(key, nullptr);
	if (found == nullptr)
		return ReadStatus::Missing;
	if (!found->IsBool())
		return ReadStatus::WrongType;
	value = found->GetBool();
	return ReadStatus::Ok;
}

void FSerializer::WrongType(const char* key, const char* expected)
{
	std::string path = r ? r->Path() : std::string();
	if (r && !r->stack.empty() && r->stack.back().value->IsArray())
		path += "[" + std::to_string(r->stack.back().nextElement - 1) + "]";
	else if (key != nullptr)
		path += (path.empty() ? "" : ".") + std::string(key);
	I_Error("Serializer: \"%s\" is not %s", path.c_str(), expected);
}

namespace
{

// Whether a write can be left out because the value equals its default.
template<class T>
bool IsDefault(const T& value, const T* defaultValue)
{
	return defaultValue != nullptr && !serializeWithoutDefaults && value == *defaultValue;
}

template<class T>
void ReadMissing(T& value, const T* defaultValue)
{
	if (defaultValue != nullptr && !serializeWithoutDefaults)
		value = *defaultValue;
}

}

FSerializer& Serialize(FSerializer& arc, const char* key, int& value, int* defaultValue)
{
	if (arc.isWriting())
	{
		if (!IsDefault(value, defaultValue))
			arc.WriteInt(key, value);
	}
	else if (arc.isReading())
	{
		int64_t read;
		switch (arc.ReadInt(key, read))
		{
		case FSerializer::ReadStatus::Missing: ReadMissing(value, defaultValue); break;
		case FSerializer::ReadStatus::WrongType: arc.WrongType(key, "an integer");
		case FSerializer::ReadStatus::Ok:
			if (read < INT_MIN || read > INT_MAX)
				arc.WrongType(key, "a 32-bit integer");
			value = int(read);
			break;
		}
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, unsigned int& value, unsigned int* defaultValue)
{
	if (arc.isWriting())
	{
		if (!IsDefault(value, defaultValue))
			arc.WriteUInt(key, value);
	}
	else if (arc.isReading())
	{
		uint64_t read;
		switch (arc.ReadUInt(key, read))
		{
		case FSerializer::ReadStatus::Missing: ReadMissing(value, defaultValue); break;
		case FSerializer::ReadStatus::WrongType: arc.WrongType(key, "an unsigned integer");
		case FSerializer::ReadStatus::Ok:
			if (read > UINT_MAX)
				arc.WrongType(key, "a 32-bit unsigned integer");
			value = unsigned(read);
			break;
		}
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, double& value, double* defaultValue)
{
	if (arc.isWriting())
	{
		if (!IsDefault(value, defaultValue))
			arc.WriteDouble(key, value);
	}
	else if (arc.isReading())
	{
		switch (arc.ReadDouble(key, value))
		{
		case FSerializer::ReadStatus::Missing: ReadMissing(value, defaultValue); break;
		case FSerializer::ReadStatus::WrongType: arc.WrongType(key, "a number");
		case FSerializer::ReadStatus::Ok: break;
		}
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, bool& value, bool* defaultValue)
{
	if (arc.isWriting())
	{
		if (!IsDefault(value, defaultValue))
			arc.WriteBool(key, value);
	}
	else if (arc.isReading())
	{
		switch (arc.ReadBool(key, value))
		{
		case FSerializer::ReadStatus::Missing: ReadMissing(value, defaultValue); break;
		case FSerializer::ReadStatus::WrongType: arc.WrongType(key, "a boolean");
		case FSerializer::ReadStatus::Ok: break;
		}
	}
	return arc;
}
