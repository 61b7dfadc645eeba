// Loop points from the comments of Ogg Vorbis, Ogg Opus and FLAC files.
// Our own reader: only the comment block is needed, and the sound file
// libraries do not hand out arbitrary comment fields.

#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tonary/src/internal.h"

namespace
{

uint32_t Little32(const uint8_t* bytes)
{
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

struct LoopValue
{
	uint64_t value = 0;
	bool inSamples = true;
};

struct Tags
{
	std::optional<LoopValue> start, end, length;
};

bool SameName(std::string_view a, std::string_view b)
{
	if (a.size() != b.size()) return false;
	for (size_t i = 0; i < a.size(); i++)
	{
		if (toupper(uint8_t(a[i])) != toupper(uint8_t(b[i]))) return false;
	}
	return true;
}

// A plain integer counts samples; a time ("h:m:s.fff", "m:s.fff", "s.fff")
// gives milliseconds. Anything else is no value.
std::optional<LoopValue> ParseLoopValue(std::string_view text)
{
	while (!text.empty() && isspace(uint8_t(text.front()))) text.remove_prefix(1);
	while (!text.empty() && isspace(uint8_t(text.back()))) text.remove_suffix(1);
	if (text.empty() || text.size() > 32) return std::nullopt;
	const bool isTime = text.find_first_of(":.") != std::string_view::npos;
	if (!isTime)
	{
		uint64_t value = 0;
		for (char c : text)
		{
			if (!isdigit(uint8_t(c))) return std::nullopt;
			value = value * 10 + uint64_t(c - '0');
		}
		return LoopValue { value, true };
	}
	// Up to three fields separated by ':', the last with a fraction.
	double seconds = 0;
	size_t fields = 0;
	while (true)
	{
		const size_t colon = text.find(':');
		const std::string_view field = text.substr(0, colon);
		if (field.empty() || ++fields > 3) return std::nullopt;
		double value = 0;
		double scale = 0;
		for (char c : field)
		{
			if (c == '.' && scale == 0)
			{
				if (colon != std::string_view::npos) return std::nullopt;
				scale = 0.1;
				continue;
			}
			if (!isdigit(uint8_t(c))) return std::nullopt;
			if (scale == 0)
				value = value * 10 + (c - '0');
			else
			{
				value += (c - '0') * scale;
				scale /= 10;
			}
		}
		seconds = seconds * 60 + value;
		if (colon == std::string_view::npos) break;
		text.remove_prefix(colon + 1);
	}
	return LoopValue { uint64_t(seconds * 1000 + 0.5), false };
}

// A Vorbis comment block (also FLAC's and Opus's): vendor, then count
// "NAME=value" fields, each with its length. Every length is checked against
// the block's end.
void ReadComments(const uint8_t* block, size_t size, Tags& tags)
{
	if (size < 8) return;
	const uint32_t vendorLength = Little32(block);
	if (vendorLength > size - 8) return;
	size_t position = 4 + size_t(vendorLength);
	uint32_t count = Little32(block + position);
	position += 4;
	while (count-- > 0 && size - position >= 4)
	{
		const uint32_t length = Little32(block + position);
		position += 4;
		if (length > size - position) return;
		const std::string_view field(reinterpret_cast<const char*>(block + position), length);
		position += length;
		const size_t equals = field.find('=');
		if (equals == std::string_view::npos) continue;
		const std::string_view name = field.substr(0, equals);
		const std::optional<LoopValue> value = ParseLoopValue(field.substr(equals + 1));
		if (!value) continue;
		if (SameName(name, "LOOP_START") || SameName(name, "LOOPSTART")) tags.start = value;
		else if (SameName(name, "LOOP_END")) tags.end = value;
		else if (SameName(name, "LOOPLENGTH")) tags.length = value;
	}
}

void ReadFlacMetadata(const uint8_t* data, size_t size, Tags& tags)
{
	size_t position = 4;
	while (size - position >= 4)
	{
		const uint8_t header = data[position];
		const size_t length = size_t(data[position + 1]) << 16 | size_t(data[position + 2]) << 8 | data[position + 3];
		position += 4;
		if (length > size - position) return;
		if ((header & 0x7f) == 4)
		{
			ReadComments(data + position, length, tags);
			return;
		}
		position += length;
		if (header & 0x80) return;
	}
}

// The second packet of the file's first logical stream holds its comments.
// Pages are walked by their segment tables; a packet may span pages.
void ReadOggComments(const uint8_t* data, size_t size, Tags& tags)
{
	// Comment packets larger than this carry pictures; loop tags come before
	// them in any writer we know of, so what fits is read.
	constexpr size_t PacketLimit = 1 << 20;
	std::string packet;
	int packetNumber = 0;
	uint32_t serial = 0;
	bool haveSerial = false;
	size_t position = 0;
	while (size - position >= 27 && memcmp(data + position, "OggS", 4) == 0)
	{
		const uint8_t* page = data + position;
		const uint32_t pageSerial = Little32(page + 14);
		const size_t segments = page[26];
		if (size - position < 27 + segments) return;
		const uint8_t* lacing = page + 27;
		size_t body = position + 27 + segments;
		if (!haveSerial)
		{
			serial = pageSerial;
			haveSerial = true;
		}
		for (size_t i = 0; i < segments; i++)
		{
			const size_t length = lacing[i];
			if (length > size - body) return;
			if (pageSerial == serial && packetNumber == 1 && packet.size() < PacketLimit)
			{
				packet.append(reinterpret_cast<const char*>(data + body), length);
			}
			body += length;
			if (length < 255 && pageSerial == serial)
			{
				if (packetNumber == 1)
				{
					const auto* bytes = reinterpret_cast<const uint8_t*>(packet.data());
					if (packet.size() > 7 && memcmp(bytes, "\x03vorbis", 7) == 0)
						ReadComments(bytes + 7, packet.size() - 7, tags);
					else if (packet.size() > 8 && memcmp(bytes, "OpusTags", 8) == 0)
						ReadComments(bytes + 8, packet.size() - 8, tags);
					else if (packet.size() > 4 && (bytes[0] & 0x7f) == 4)
						ReadComments(bytes + 4, packet.size() - 4, tags); // FLAC in Ogg
					return;
				}
				packetNumber++;
			}
		}
		position = body;
	}
}

uint32_t Clamp32(uint64_t value)
{
	return value >= TONARY_LOOP_NONE ? TONARY_LOOP_NONE - 1 : uint32_t(value);
}

}

extern "C" int FindLoopTags(const uint8_t* data, size_t size, uint32_t* start, int* startInSamples, uint32_t* end,
	int* endInSamples)
{
	Tags tags;
	if (data != nullptr && size >= 4)
	{
		if (memcmp(data, "fLaC", 4) == 0)
			ReadFlacMetadata(data, size, tags);
		else if (memcmp(data, "OggS", 4) == 0)
			ReadOggComments(data, size, tags);
	}
	LoopValue loopStart = tags.start.value_or(LoopValue {});
	std::optional<LoopValue> loopEnd = tags.end;
	if (!loopEnd && tags.start && tags.length && tags.length->inSamples == tags.start->inSamples)
	{
		loopEnd = LoopValue { tags.start->value + tags.length->value, tags.start->inSamples };
	}
	if (start != nullptr) *start = Clamp32(loopStart.value);
	if (startInSamples != nullptr) *startInSamples = loopStart.inSamples;
	if (end != nullptr) *end = loopEnd ? Clamp32(loopEnd->value) : TONARY_LOOP_NONE;
	if (endInSamples != nullptr) *endInSamples = loopEnd ? loopEnd->inSamples : 1;
	return tags.start || loopEnd ? 1 : 0;
}
