#pragma once
// Interplay MVE files built by hand, chunk by chunk and opcode by opcode.

#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport
{

class MveWriter
{
public:
	MveWriter()
	{
		const char signature[] = "Interplay MVE File\x1A";
		file.assign(signature, signature + 20);
		const uint8_t rest[6] = { 0x1A, 0x00, 0x00, 0x01, 0x33, 0x11 };
		file.insert(file.end(), rest, rest + 6);
	}

	static void Put16(std::vector<uint8_t>& out, uint32_t value)
	{
		out.push_back(uint8_t(value));
		out.push_back(uint8_t(value >> 8));
	}
	static void Put32(std::vector<uint8_t>& out, uint32_t value)
	{
		Put16(out, value & 0xFFFF);
		Put16(out, value >> 16);
	}

	MveWriter& Opcode(uint8_t type, uint8_t version, const std::vector<uint8_t>& payload)
	{
		Put16(chunk, uint32_t(payload.size()));
		chunk.push_back(type);
		chunk.push_back(version);
		chunk.insert(chunk.end(), payload.begin(), payload.end());
		return *this;
	}
	MveWriter& Timer(uint32_t rate, uint16_t subdivision)
	{
		std::vector<uint8_t> payload;
		Put32(payload, rate);
		Put16(payload, subdivision);
		return Opcode(2, 0, payload);
	}
	// Flags: bit 0 stereo, bit 1 16-bit, bit 2 compressed (version 1).
	MveWriter& AudioBuffers(uint16_t flags, uint16_t rate, uint32_t length, uint8_t version = 1)
	{
		std::vector<uint8_t> payload;
		Put16(payload, 0);
		Put16(payload, flags);
		Put16(payload, rate);
		if (version == 0)
		{
			Put16(payload, length);
		}
		else
		{
			Put32(payload, length);
		}
		return Opcode(3, version, payload);
	}
	MveWriter& VideoBuffers(uint16_t widthBlocks, uint16_t heightBlocks)
	{
		std::vector<uint8_t> payload;
		Put16(payload, widthBlocks);
		Put16(payload, heightBlocks);
		Put16(payload, 1);
		return Opcode(5, 0, payload);
	}
	MveWriter& Show() { return Opcode(7, 0, { 0, 0, 0, 0, 0, 0 }); }
	MveWriter& Audio(uint16_t streamMask, const std::vector<uint8_t>& data)
	{
		std::vector<uint8_t> payload;
		Put16(payload, 0);
		Put16(payload, streamMask);
		Put16(payload, uint32_t(data.size()));
		payload.insert(payload.end(), data.begin(), data.end());
		return Opcode(8, 0, payload);
	}
	// Entries of 6-bit red, green, blue.
	MveWriter& Palette(uint16_t start, uint16_t count, const std::vector<uint8_t>& entries)
	{
		std::vector<uint8_t> payload;
		Put16(payload, start);
		Put16(payload, count);
		payload.insert(payload.end(), entries.begin(), entries.end());
		return Opcode(12, 0, payload);
	}
	MveWriter& Map(const std::vector<uint8_t>& map) { return Opcode(15, 0, map); }
	// The block data; the 14-byte header in front of it is added.
	MveWriter& Video(const std::vector<uint8_t>& data)
	{
		std::vector<uint8_t> payload(14, 0);
		payload.insert(payload.end(), data.begin(), data.end());
		return Opcode(17, 0, payload);
	}
	MveWriter& EndChunk(uint16_t type)
	{
		Put16(file, uint32_t(chunk.size()));
		Put16(file, type);
		file.insert(file.end(), chunk.begin(), chunk.end());
		chunk.clear();
		return *this;
	}

	std::vector<uint8_t> file;

private:
	std::vector<uint8_t> chunk;
};

} // namespace testsupport
