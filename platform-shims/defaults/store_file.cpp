#include "defaults/store_file.h"

#include <bit>
#include <cstring>

namespace
{

constexpr std::string_view Signature = "mirel-defaults 1\n";
// Far deeper than any stored layout; a limit only against hostile files.
constexpr int DeepestNesting = 100;

enum Tag : uint8_t
{
	False = 'F',
	True = 'T',
	Integer = 'I',
	DoubleReal = 'R',
	SingleReal = 'r',
	String = 'S',
	Bytes = 'D',
	Moment = 'd',
	List = 'A',
	Map = 'O',
};

class Writer
{
public:
	std::vector<uint8_t> bytes;

	void tag(Tag value) { bytes.push_back(value); }
	void word(uint64_t value, int size)
	{
		for (int index = 0; index < size; index++)
			bytes.push_back(uint8_t(value >> (8 * index)));
	}
	void text(std::string_view value)
	{
		word(value.size(), 4);
		bytes.insert(bytes.end(), value.begin(), value.end());
	}

	void value(const PropertyValue& item)
	{
		switch (item.type())
		{
		case PropertyValue::Type::Boolean:
			tag(*item.asBoolean() ? True : False);
			break;
		case PropertyValue::Type::Integer:
			tag(Integer);
			word(uint64_t(*item.asInteger()), 8);
			break;
		case PropertyValue::Type::Real:
			if (item.isSinglePrecision())
			{
				tag(SingleReal);
				word(std::bit_cast<uint32_t>(float(*item.asReal())), 4);
			}
			else
			{
				tag(DoubleReal);
				word(std::bit_cast<uint64_t>(*item.asReal()), 8);
			}
			break;
		case PropertyValue::Type::String:
			tag(String);
			text(*item.asString());
			break;
		case PropertyValue::Type::Data:
		{
			const auto& data = *item.asData();
			tag(Bytes);
			word(data.size(), 4);
			bytes.insert(bytes.end(), data.begin(), data.end());
			break;
		}
		case PropertyValue::Type::Date:
			tag(Moment);
			word(std::bit_cast<uint64_t>(item.asDate()->secondsSinceReferenceDate), 8);
			break;
		case PropertyValue::Type::Array:
			tag(List);
			word(item.asArray()->size(), 4);
			for (const PropertyValue& element : *item.asArray())
				value(element);
			break;
		case PropertyValue::Type::Dictionary:
			dictionary(*item.asDictionary());
			break;
		}
	}

	void dictionary(const PropertyDictionary& entries)
	{
		tag(Map);
		word(entries.size(), 4);
		for (const auto& [key, element] : entries)
		{
			text(key);
			value(element);
		}
	}
};

class Reader
{
public:
	Reader(std::span<const uint8_t> bytes, std::string& error) : bytes(bytes), error(error) {}

	bool fail(const std::string& reason)
	{
		if (error.empty())
			error = reason + " at byte " + std::to_string(position);
		return false;
	}

	size_t left() const { return bytes.size() - position; }

	bool word(uint64_t& value, size_t size)
	{
		if (left() < size)
			return fail("the file ends inside a value");
		value = 0;
		for (size_t index = 0; index < size; index++)
			value |= uint64_t(bytes[position + index]) << (8 * index);
		position += size;
		return true;
	}

	// A count of items that take at least smallest bytes each.
	bool count(uint64_t& value, size_t smallest)
	{
		if (!word(value, 4))
			return false;
		if (value > left() / smallest)
			return fail("a length runs past the end of the file");
		return true;
	}

	bool text(std::string& value)
	{
		uint64_t length = 0;
		if (!count(length, 1))
			return false;
		value.assign(reinterpret_cast<const char*>(bytes.data() + position), size_t(length));
		position += size_t(length);
		return true;
	}

	bool value(PropertyValue& item, int depth)
	{
		if (left() < 1)
			return fail("the file ends before a value");
		const uint8_t kind = bytes[position++];
		uint64_t raw = 0;
		switch (kind)
		{
		case False:
		case True:
			item = kind == True;
			return true;
		case Integer:
			if (!word(raw, 8))
				return false;
			item = int64_t(raw);
			return true;
		case DoubleReal:
			if (!word(raw, 8))
				return false;
			item = std::bit_cast<double>(raw);
			return true;
		case SingleReal:
			if (!word(raw, 4))
				return false;
			item = std::bit_cast<float>(uint32_t(raw));
			return true;
		case String:
		{
			std::string textValue;
			if (!text(textValue))
				return false;
			item = std::move(textValue);
			return true;
		}
		case Bytes:
		{
			if (!count(raw, 1))
				return false;
			PropertyValue::Data data(bytes.begin() + ptrdiff_t(position), bytes.begin() + ptrdiff_t(position + raw));
			position += size_t(raw);
			item = std::move(data);
			return true;
		}
		case Moment:
			if (!word(raw, 8))
				return false;
			item = Date{std::bit_cast<double>(raw)};
			return true;
		case List:
		{
			if (depth >= DeepestNesting)
				return fail("values nest too deeply");
			if (!count(raw, 1))
				return false;
			PropertyValue::Array array(static_cast<size_t>(raw));
			for (PropertyValue& element : array)
			{
				if (!value(element, depth + 1))
					return false;
			}
			item = std::move(array);
			return true;
		}
		case Map:
		{
			if (depth >= DeepestNesting)
				return fail("values nest too deeply");
			PropertyDictionary entries;
			if (!dictionary(entries, depth + 1))
				return false;
			item = std::move(entries);
			return true;
		}
		default:
			position--;
			return fail("an unknown kind of value");
		}
	}

	// After its tag.
	bool dictionary(PropertyDictionary& entries, int depth)
	{
		uint64_t size = 0;
		// A key's length and a value's tag at the least.
		if (!count(size, 5))
			return false;
		for (uint64_t index = 0; index < size; index++)
		{
			std::string key;
			PropertyValue element;
			if (!text(key) || !value(element, depth))
				return false;
			if (entries.contains(key))
				return fail("a key appears twice");
			entries.set(key, std::move(element));
		}
		return true;
	}

	std::span<const uint8_t> bytes;
	size_t position = 0;
	std::string& error;
};

}

std::vector<uint8_t> EncodeStoreFile(const PropertyDictionary& entries)
{
	Writer writer;
	writer.bytes.assign(Signature.begin(), Signature.end());
	writer.dictionary(entries);
	return std::move(writer.bytes);
}

std::optional<PropertyDictionary> DecodeStoreFile(std::span<const uint8_t> bytes, std::string* error)
{
	std::string reason;
	if (bytes.size() < Signature.size() || memcmp(bytes.data(), Signature.data(), Signature.size()) != 0)
		reason = "not a user-defaults file";
	PropertyDictionary entries;
	if (reason.empty())
	{
		Reader reader(bytes, reason);
		reader.position = Signature.size();
		if (reader.left() < 1 || bytes[reader.position] != Map)
			reader.fail("no dictionary of entries");
		else
		{
			reader.position++;
			if (reader.dictionary(entries, 1) && reader.left() != 0)
				reader.fail("bytes follow the entries");
		}
	}
	if (!reason.empty())
	{
		if (error != nullptr)
			*error = reason;
		return std::nullopt;
	}
	return entries;
}
