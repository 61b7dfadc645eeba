#include "shared/plist/binary_property_list.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace
{

constexpr std::string_view Header = "bplist00";
constexpr size_t TrailerSize = 32;
// Far deeper than any stored layout; a limit against hostile lists only.
constexpr int DeepestNesting = 256;

enum Marker : uint8_t
{
	False = 0x08,
	True = 0x09,
	Integer = 0x10,
	Real = 0x20,
	Moment = 0x33,
	Bytes = 0x40,
	Ascii = 0x50,
	Utf16 = 0x60,
	List = 0xA0,
	Map = 0xD0,
};

int BytesFor(uint64_t value)
{
	return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFF ? 4 : 8;
}

// UTF-8 to UTF-16 code units; false for bytes that are not UTF-8.
bool ToUtf16(std::string_view text, std::vector<uint16_t>& units)
{
	for (size_t index = 0; index < text.size();)
	{
		const uint8_t lead = uint8_t(text[index]);
		int extra;
		uint32_t point;
		if (lead < 0x80)
			extra = 0, point = lead;
		else if ((lead & 0xE0) == 0xC0)
			extra = 1, point = lead & 0x1F;
		else if ((lead & 0xF0) == 0xE0)
			extra = 2, point = lead & 0x0F;
		else if ((lead & 0xF8) == 0xF0)
			extra = 3, point = lead & 0x07;
		else
			return false;
		if (index + size_t(extra) >= text.size() && extra > 0)
			return false;
		for (int part = 1; part <= extra; part++)
		{
			const uint8_t next = uint8_t(text[index + size_t(part)]);
			if ((next & 0xC0) != 0x80)
				return false;
			point = (point << 6) | (next & 0x3F);
		}
		static constexpr uint32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
		if (point < Smallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
			return false;
		if (point >= 0x10000)
		{
			point -= 0x10000;
			units.push_back(uint16_t(0xD800 + (point >> 10)));
			units.push_back(uint16_t(0xDC00 + (point & 0x3FF)));
		}
		else
			units.push_back(uint16_t(point));
		index += size_t(extra) + 1;
	}
	return true;
}

void AppendUtf8(std::string& text, uint32_t point)
{
	if (point < 0x80)
		text += char(point);
	else if (point < 0x800)
	{
		text += char(0xC0 | (point >> 6));
		text += char(0x80 | (point & 0x3F));
	}
	else if (point < 0x10000)
	{
		text += char(0xE0 | (point >> 12));
		text += char(0x80 | ((point >> 6) & 0x3F));
		text += char(0x80 | (point & 0x3F));
	}
	else
	{
		text += char(0xF0 | (point >> 18));
		text += char(0x80 | ((point >> 12) & 0x3F));
		text += char(0x80 | ((point >> 6) & 0x3F));
		text += char(0x80 | (point & 0x3F));
	}
}

class Writer
{
public:
	// One object of the list: a value, or a dictionary's key.
	struct Object
	{
		const PropertyValue* value;
		const std::string* key;
		std::vector<uint64_t> references;
	};

	std::vector<Object> objects;
	std::vector<uint8_t> bytes;
	int referenceSize = 1;
	std::string error;

	uint64_t add(const PropertyValue& value)
	{
		const uint64_t index = objects.size();
		objects.push_back({&value, nullptr, {}});
		std::vector<uint64_t> references;
		if (const auto* array = value.asArray())
		{
			for (const PropertyValue& element : *array)
				references.push_back(add(element));
		}
		else if (const auto* dictionary = value.asDictionary())
		{
			for (const auto& entry : *dictionary)
			{
				references.push_back(objects.size());
				objects.push_back({nullptr, &entry.first, {}});
			}
			for (const auto& entry : *dictionary)
				references.push_back(add(entry.second));
		}
		objects[index].references = std::move(references);
		return index;
	}

	void big(uint64_t value, int size)
	{
		for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
			bytes.push_back(uint8_t(value >> shift));
	}

	void integer(int64_t value)
	{
		const int size = value < 0 ? 8 : BytesFor(uint64_t(value));
		bytes.push_back(uint8_t(Integer | std::countr_zero(unsigned(size))));
		big(uint64_t(value), size);
	}

	void marker(uint8_t kind, uint64_t count)
	{
		if (count < 15)
			bytes.push_back(uint8_t(kind | count));
		else
		{
			bytes.push_back(uint8_t(kind | 0x0F));
			integer(int64_t(count));
		}
	}

	bool text(const std::string& value)
	{
		bool ascii = true;
		for (char c : value)
			ascii = ascii && uint8_t(c) < 0x80;
		if (ascii)
		{
			marker(Ascii, value.size());
			bytes.insert(bytes.end(), value.begin(), value.end());
			return true;
		}
		std::vector<uint16_t> units;
		if (!ToUtf16(value, units))
		{
			error = "a string is not valid UTF-8";
			return false;
		}
		marker(Utf16, units.size());
		for (uint16_t unit : units)
			big(unit, 2);
		return true;
	}

	bool write(const Object& object)
	{
		if (object.key != nullptr)
			return text(*object.key);
		const PropertyValue& value = *object.value;
		switch (value.type())
		{
		case PropertyValue::Type::Boolean:
			bytes.push_back(*value.asBoolean() ? True : False);
			break;
		case PropertyValue::Type::Integer:
			integer(*value.asInteger());
			break;
		case PropertyValue::Type::Real:
			if (value.isSinglePrecision())
			{
				bytes.push_back(Real | 2);
				big(std::bit_cast<uint32_t>(float(*value.asReal())), 4);
			}
			else
			{
				bytes.push_back(Real | 3);
				big(std::bit_cast<uint64_t>(*value.asReal()), 8);
			}
			break;
		case PropertyValue::Type::String:
			return text(*value.asString());
		case PropertyValue::Type::Data:
			marker(Bytes, value.asData()->size());
			bytes.insert(bytes.end(), value.asData()->begin(), value.asData()->end());
			break;
		case PropertyValue::Type::Date:
			bytes.push_back(Moment);
			big(std::bit_cast<uint64_t>(value.asDate()->secondsSinceReferenceDate), 8);
			break;
		case PropertyValue::Type::Array:
		case PropertyValue::Type::Dictionary:
		{
			const bool array = value.type() == PropertyValue::Type::Array;
			const uint64_t count = array ? object.references.size() : object.references.size() / 2;
			marker(array ? List : Map, count);
			for (uint64_t reference : object.references)
				big(reference, referenceSize);
			break;
		}
		}
		return true;
	}
};

class Reader
{
public:
	Reader(std::span<const uint8_t> bytes, std::string& error) : bytes(bytes), error(error) {}

	bool fail(const std::string& reason)
	{
		if (error.empty())
			error = "unreadable property list: " + reason;
		return false;
	}

	uint64_t big(size_t position, size_t size) const
	{
		uint64_t value = 0;
		for (size_t index = 0; index < size; index++)
			value = (value << 8) | bytes[position + index];
		return value;
	}

	bool trailer()
	{
		if (bytes.size() < Header.size() + TrailerSize)
			return fail("too short for its header and trailer");
		if (memcmp(bytes.data(), Header.data(), Header.size()) != 0)
			return fail("no \"bplist00\" header");
		const size_t start = bytes.size() - TrailerSize;
		offsetSize = bytes[start + 6];
		referenceSize = bytes[start + 7];
		objectCount = big(start + 8, 8);
		topObject = big(start + 16, 8);
		tableOffset = big(start + 24, 8);
		if (offsetSize < 1 || offsetSize > 8 || referenceSize < 1 || referenceSize > 8)
			return fail("an offset or reference size outside 1 to 8 bytes");
		if (objectCount == 0 || topObject >= objectCount)
			return fail("no top object among its objects");
		if (tableOffset < Header.size() || tableOffset > start)
			return fail("the offset table lies outside the data");
		if (objectCount > (start - tableOffset) / offsetSize)
			return fail("the offset table runs past the end of the data");
		onPath.assign(size_t(objectCount), false);
		budget = 64 * uint64_t(bytes.size()) + 65536;
		return true;
	}

	// Bytes of an object's body, which lie between the header and the table.
	bool need(uint64_t position, uint64_t size)
	{
		if (position > tableOffset || size > tableOffset - position)
			return fail("an object runs into its offset table");
		return true;
	}

	bool spend(uint64_t cost)
	{
		if (cost > budget)
			return fail("its values unfold far beyond its size");
		budget -= cost;
		return true;
	}

	// The count of a marker's low nibble, or of the integer that follows.
	bool count(uint64_t& position, uint8_t marker, uint64_t& value)
	{
		value = marker & 0x0F;
		if (value != 0x0F)
			return true;
		if (!need(position, 1))
			return false;
		const uint8_t next = bytes[size_t(position)];
		if ((next & 0xF0) != Integer || (next & 0x0F) > 3)
			return fail("a length that is not an integer");
		const uint64_t size = uint64_t(1) << (next & 0x0F);
		if (!need(position + 1, size))
			return false;
		value = big(size_t(position + 1), size_t(size));
		if (size == 8 && int64_t(value) < 0)
			return fail("a negative length");
		position += 1 + size;
		return true;
	}

	bool object(uint64_t index, PropertyValue& result, int depth)
	{
		if (index >= objectCount)
			return fail("a reference to an object that does not exist");
		if (onPath[size_t(index)])
			return fail("object references form a cycle");
		if (depth > DeepestNesting)
			return fail("values nest too deeply");
		if (!spend(sizeof(PropertyValue)))
			return false;
		uint64_t position = big(size_t(tableOffset + index * offsetSize), offsetSize);
		if (position < Header.size() || !need(position, 1))
			return fail("an object offset outside the objects");
		const uint8_t marker = bytes[size_t(position++)];
		uint64_t length = 0;
		switch (marker & 0xF0)
		{
		case 0x00:
			if (marker == False || marker == True)
			{
				result = marker == True;
				return true;
			}
			return fail("an unsupported kind of object");
		case Integer:
		{
			const unsigned power = marker & 0x0F;
			if (power > 4)
				return fail("an integer of an unsupported size");
			const uint64_t size = uint64_t(1) << power;
			if (!need(position, size))
				return false;
			if (size == 16)
			{
				// Only what 64 bits hold: the high half is the sign of the low.
				const uint64_t high = big(size_t(position), 8);
				const uint64_t low = big(size_t(position + 8), 8);
				if (high != (int64_t(low) < 0 ? ~uint64_t(0) : 0))
					return fail("an integer beyond 64 bits");
				result = int64_t(low);
			}
			else
				result = int64_t(big(size_t(position), size_t(size)));
			return true;
		}
		case Real:
			if (marker == (Real | 2) && need(position, 4))
				result = std::bit_cast<float>(uint32_t(big(size_t(position), 4)));
			else if (marker == (Real | 3) && need(position, 8))
				result = std::bit_cast<double>(big(size_t(position), 8));
			else
				return fail("a real of an unsupported size");
			return true;
		case 0x30:
			if (marker != Moment || !need(position, 8))
				return fail("a date of an unsupported size");
			result = Date{std::bit_cast<double>(big(size_t(position), 8))};
			return true;
		case Bytes:
			if (!count(position, marker, length) || !need(position, length) || !spend(length))
				return false;
			result = PropertyValue::Data(bytes.begin() + ptrdiff_t(position),
				bytes.begin() + ptrdiff_t(position + length));
			return true;
		case Ascii:
		{
			if (!count(position, marker, length) || !need(position, length) || !spend(length))
				return false;
			std::string text(reinterpret_cast<const char*>(bytes.data() + position), size_t(length));
			for (char c : text)
			{
				if (uint8_t(c) >= 0x80)
					return fail("an ASCII string with a byte above 127");
			}
			result = std::move(text);
			return true;
		}
		case Utf16:
			return utf16(position, marker, result);
		case List:
		case Map:
			return container(index, position, marker, result, depth);
		default:
			return fail("an unsupported kind of object");
		}
	}

	bool utf16(uint64_t position, uint8_t marker, PropertyValue& result)
	{
		uint64_t units = 0;
		if (!count(position, marker, units))
			return false;
		if (units > tableOffset)
			return fail("an object runs into its offset table");
		if (!need(position, 2 * units) || !spend(3 * units))
			return false;
		std::string text;
		for (uint64_t index = 0; index < units; index++)
		{
			uint32_t point = uint32_t(big(size_t(position + 2 * index), 2));
			if (point >= 0xDC00 && point <= 0xDFFF)
				return fail("a string with an unpaired surrogate");
			if (point >= 0xD800 && point <= 0xDBFF)
			{
				const uint32_t low = index + 1 < units ? uint32_t(big(size_t(position + 2 * (index + 1)), 2)) : 0;
				if (low < 0xDC00 || low > 0xDFFF)
					return fail("a string with an unpaired surrogate");
				point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
				index++;
			}
			AppendUtf8(text, point);
		}
		result = std::move(text);
		return true;
	}

	bool container(uint64_t index, uint64_t position, uint8_t marker, PropertyValue& result, int depth)
	{
		const bool array = (marker & 0xF0) == List;
		uint64_t count = 0;
		if (!this->count(position, marker, count))
			return false;
		const uint64_t references = array ? count : 2 * count;
		if (count > tableOffset)
			return fail("an object runs into its offset table");
		if (!need(position, references * referenceSize) || !spend(references * sizeof(PropertyValue)))
			return false;
		onPath[size_t(index)] = true;
		bool good = true;
		if (array)
		{
			PropertyValue::Array elements(static_cast<size_t>(count));
			for (uint64_t element = 0; good && element < count; element++)
				good = object(big(size_t(position + element * referenceSize), referenceSize), elements[element],
					depth + 1);
			if (good)
				result = std::move(elements);
		}
		else
		{
			PropertyDictionary entries;
			for (uint64_t entry = 0; good && entry < count; entry++)
			{
				PropertyValue key, value;
				good = object(big(size_t(position + entry * referenceSize), referenceSize), key, depth + 1) &&
					(key.asString() != nullptr || fail("a dictionary key that is not a string")) &&
					object(big(size_t(position + (count + entry) * referenceSize), referenceSize), value, depth + 1);
				if (good)
					entries.set(*key.asString(), std::move(value));
			}
			if (good)
				result = std::move(entries);
		}
		onPath[size_t(index)] = false;
		return good;
	}

	std::span<const uint8_t> bytes;
	std::string& error;
	size_t offsetSize = 0;
	size_t referenceSize = 0;
	uint64_t objectCount = 0;
	uint64_t topObject = 0;
	uint64_t tableOffset = 0;
	uint64_t budget = 0;
	std::vector<bool> onPath;
};

}

std::optional<std::vector<uint8_t>> WriteBinaryPropertyList(const PropertyValue& root, std::string* error)
{
	Writer writer;
	writer.add(root);
	const uint64_t objectCount = writer.objects.size();
	writer.referenceSize = BytesFor(objectCount - 1);
	writer.bytes.assign(Header.begin(), Header.end());
	std::vector<uint64_t> offsets;
	offsets.reserve(writer.objects.size());
	for (const auto& object : writer.objects)
	{
		offsets.push_back(writer.bytes.size());
		if (!writer.write(object))
		{
			if (error != nullptr)
				*error = writer.error;
			return std::nullopt;
		}
	}
	const uint64_t tableOffset = writer.bytes.size();
	const int offsetSize = BytesFor(tableOffset);
	for (uint64_t offset : offsets)
		writer.big(offset, offsetSize);
	writer.bytes.insert(writer.bytes.end(), 6, 0);
	writer.bytes.push_back(uint8_t(offsetSize));
	writer.bytes.push_back(uint8_t(writer.referenceSize));
	writer.big(objectCount, 8);
	writer.big(0, 8);
	writer.big(tableOffset, 8);
	return std::move(writer.bytes);
}

std::optional<PropertyValue> ReadBinaryPropertyList(std::span<const uint8_t> bytes, std::string* error)
{
	std::string reason;
	Reader reader(bytes, reason);
	PropertyValue root;
	if (reader.trailer() && reader.object(reader.topObject, root, 0))
		return root;
	if (error != nullptr)
		*error = reason;
	return std::nullopt;
}
