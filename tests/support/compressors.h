#pragma once
// Compressors for every method the file system decodes, for tests that make
// compressed members and streams: deflate (raw or with the zlib header),
// bzip2, LZMA in ZIP's framing, XZ, and the LZSS of compressed WAD lumps; and
// the packed ZIP members and LZSS WADs made of them.

#include <gtest/gtest.h>

#include <bzlib.h>
#include <cstdint>
#include <lzma.h>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

#include "filesystem/decompress.h"
#include "support/fixtures.h"

namespace testsupport
{

inline std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& data, bool raw)
{
	z_stream stream{};
	deflateInit2(&stream, 9, Z_DEFLATED, raw ? -15 : 15, 8, Z_DEFAULT_STRATEGY);
	std::vector<uint8_t> out(deflateBound(&stream, uLong(data.size())));
	stream.next_in = const_cast<Bytef*>(data.data());
	stream.avail_in = uInt(data.size());
	stream.next_out = out.data();
	stream.avail_out = uInt(out.size());
	deflate(&stream, Z_FINISH);
	out.resize(stream.total_out);
	deflateEnd(&stream);
	return out;
}

inline std::vector<uint8_t> Bzip2Compress(const std::vector<uint8_t>& data)
{
	std::vector<uint8_t> out(data.size() + data.size() / 100 + 600);
	unsigned length = unsigned(out.size());
	BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &length,
		const_cast<char*>(reinterpret_cast<const char*>(data.data())), unsigned(data.size()), 9, 0, 0);
	out.resize(length);
	return out;
}

// LZMA in ZIP's framing: version, properties size, properties, data with an
// end mark.
inline std::vector<uint8_t> LzmaZipCompress(const std::vector<uint8_t>& data)
{
	lzma_options_lzma options;
	lzma_lzma_preset(&options, 6);
	// A small dictionary keeps each decoder's set-up cheap.
	options.dict_size = 1 << 16;
	lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
	uint8_t properties[5];
	lzma_properties_encode(&filters[0], properties);
	std::vector<uint8_t> out = { 9, 20, 5, 0 };
	out.insert(out.end(), properties, properties + 5);
	std::vector<uint8_t> body(data.size() + data.size() / 2 + 1024);
	size_t written = 0;
	EXPECT_EQ(lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), body.data(), &written, body.size()), LZMA_OK);
	out.insert(out.end(), body.begin(), body.begin() + written);
	return out;
}

inline std::vector<uint8_t> XzCompress(const std::vector<uint8_t>& data)
{
	lzma_options_lzma options;
	lzma_lzma_preset(&options, 6);
	options.dict_size = 1 << 16;
	lzma_filter filters[2] = { { LZMA_FILTER_LZMA2, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
	std::vector<uint8_t> out(lzma_stream_buffer_bound(data.size()));
	size_t written = 0;
	EXPECT_EQ(lzma_stream_buffer_encode(filters, LZMA_CHECK_CRC64, nullptr, data.data(), data.size(), out.data(), &written, out.size()), LZMA_OK);
	out.resize(written);
	return out;
}

// Greedy LZSS in the compressed-lump format, closed by the end marker.
inline std::vector<uint8_t> LzssCompress(const std::vector<uint8_t>& data)
{
	std::vector<uint8_t> out;
	size_t flagAt = 0;
	int tokens = 8;
	auto startToken = [&](bool reference) {
		if (tokens == 8)
		{
			flagAt = out.size();
			out.push_back(0);
			tokens = 0;
		}
		if (reference) out[flagAt] |= uint8_t(1 << tokens);
		tokens++;
	};
	size_t position = 0;
	while (position < data.size())
	{
		size_t bestLength = 0, bestOffset = 0;
		size_t windowStart = position > 4096 ? position - 4096 : 0;
		for (size_t source = windowStart; source < position; source++)
		{
			size_t length = 0;
			while (length < 16 && position + length < data.size() && data[source + length] == data[position + length]) length++;
			if (length > bestLength)
			{
				bestLength = length;
				bestOffset = position - source - 1;
			}
		}
		if (bestLength >= 2)
		{
			startToken(true);
			out.push_back(uint8_t(bestOffset >> 4));
			out.push_back(uint8_t(((bestOffset & 15) << 4) | (bestLength - 1)));
			position += bestLength;
		}
		else
		{
			startToken(false);
			out.push_back(data[position++]);
		}
	}
	startToken(true);
	out.push_back(0);
	out.push_back(0);
	return out;
}

// A packed member's method, by the name a test traces, with the compressor
// that makes its data.
struct Packing
{
	const char* name;
	int method;
	std::vector<uint8_t> (*compress)(const std::vector<uint8_t>&);
};

// Every packed method of a ZIP member the file system decodes.
inline const Packing ZipPackings[] = {
	{ "deflate", FileSys::MethodDeflate, rawDeflate },
	{ "bzip2", FileSys::MethodBzip2, Bzip2Compress },
	{ "LZMA", FileSys::MethodLzma, LzmaZipCompress },
	{ "XZ", FileSys::MethodXz, XzCompress },
};

// A ZIP member holding the data packed with the method, or stored without one.
inline ZipBuilder::RawMember PackedMember(const std::string& name, const std::vector<uint8_t>& data, const Packing* packing)
{
	ZipBuilder::RawMember member;
	member.name = name;
	member.method = packing != nullptr ? uint16_t(packing->method) : uint16_t(ZipBuilder::Stored);
	member.stored = packing != nullptr ? packing->compress(data) : data;
	member.size = uint32_t(data.size());
	member.crc = uint32_t(crc32(0, data.data(), uInt(data.size())));
	return member;
}

// A WAD of LZSS lumps as compressed lumps are written (the top bit of the
// name's first letter set, the unpacked size in the directory), then the
// plain lumps.
inline std::vector<uint8_t> LzssWad(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& packed,
	const std::vector<std::pair<std::string, std::string>>& plain = {})
{
	WadBuilder wad;
	for (const auto& [name, data] : packed)
	{
		std::string marked = name;
		marked[0] = char(uint8_t(marked[0]) | 0x80);
		wad.lump(marked, LzssCompress(data));
	}
	for (const auto& [name, text] : plain) wad.lump(name, text);
	std::vector<uint8_t> bytes = wad.build();
	const uint32_t directory =
		uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16 | uint32_t(bytes[11]) << 24;
	for (size_t i = 0; i < packed.size(); i++)
	{
		const uint32_t size = uint32_t(packed[i].second.size());
		for (int b = 0; b < 4; b++) bytes[directory + 16 * i + 4 + size_t(b)] = uint8_t(size >> (8 * b));
	}
	return bytes;
}

}
