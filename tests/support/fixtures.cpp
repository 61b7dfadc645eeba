#include "fixtures.h"

#include <cstring>
#include <stdexcept>
#include <zlib.h>

namespace testsupport
{

void putLE16(std::vector<uint8_t>& out, uint16_t value)
{
	out.push_back(uint8_t(value));
	out.push_back(uint8_t(value >> 8));
}

void putLE32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

WadBuilder& WadBuilder::lump(const std::string& name, const std::vector<uint8_t>& data)
{
	entries.push_back({ name, data });
	return *this;
}

WadBuilder& WadBuilder::lump(const std::string& name, const std::string& text)
{
	return lump(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> WadBuilder::build() const
{
	std::vector<uint8_t> out;
	auto put32 = [this](std::vector<uint8_t>& to, uint32_t value) {
		if (!isBigEndian) return putLE32(to, value);
		for (int shift = 24; shift >= 0; shift -= 8) to.push_back(uint8_t(value >> shift));
	};
	out.insert(out.end(), { uint8_t(isIwad ? 'I' : 'P'), 'W', 'A', 'D' });
	put32(out, uint32_t(entries.size()));
	size_t dataSize = 0;
	for (auto& entry : entries) dataSize += entry.data.size();
	put32(out, uint32_t(12 + dataSize));
	std::vector<uint32_t> offsets;
	for (auto& entry : entries)
	{
		offsets.push_back(uint32_t(out.size()));
		out.insert(out.end(), entry.data.begin(), entry.data.end());
	}
	for (size_t i = 0; i < entries.size(); i++)
	{
		put32(out, offsets[i]);
		put32(out, uint32_t(entries[i].data.size()));
		char name[8] = {};
		std::memcpy(name, entries[i].name.data(), std::min<size_t>(8, entries[i].name.size()));
		out.insert(out.end(), name, name + 8);
	}
	return out;
}

std::vector<uint8_t> rawDeflate(const std::vector<uint8_t>& data)
{
	z_stream stream{};
	if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
		throw std::runtime_error("deflateInit2 failed");
	std::vector<uint8_t> out(deflateBound(&stream, uLong(data.size())) + 16);
	stream.next_in = const_cast<Bytef*>(data.data());
	stream.avail_in = uInt(data.size());
	stream.next_out = out.data();
	stream.avail_out = uInt(out.size());
	int result = deflate(&stream, Z_FINISH);
	deflateEnd(&stream);
	if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
	out.resize(stream.total_out);
	return out;
}

void putLE64(std::vector<uint8_t>& out, uint64_t value)
{
	putLE32(out, uint32_t(value));
	putLE32(out, uint32_t(value >> 32));
}

std::vector<uint8_t> zip64Extra(uint64_t size, uint64_t compressedSize, uint64_t localOffset)
{
	std::vector<uint8_t> out;
	putLE16(out, 1);
	putLE16(out, 24);
	putLE64(out, size);
	putLE64(out, compressedSize);
	putLE64(out, localOffset);
	return out;
}

ZipBuilder& ZipBuilder::member(const std::string& name, const std::vector<uint8_t>& data, Method method)
{
	RawMember entry;
	entry.name = name;
	entry.method = method;
	entry.stored = method == Deflated ? rawDeflate(data) : data;
	entry.size = uint32_t(data.size());
	entry.crc = uint32_t(crc32(0, data.data(), uInt(data.size())));
	entries.push_back(std::move(entry));
	return *this;
}

ZipBuilder& ZipBuilder::member(const std::string& name, const std::string& text, Method method)
{
	return member(name, std::vector<uint8_t>(text.begin(), text.end()), method);
}

ZipBuilder& ZipBuilder::raw(const RawMember& entry)
{
	entries.push_back(entry);
	return *this;
}

ZipBuilder& ZipBuilder::comment(const std::vector<uint8_t>& bytes)
{
	archiveComment = bytes;
	return *this;
}

ZipBuilder& ZipBuilder::zip64(bool on)
{
	useZip64 = on;
	return *this;
}

std::vector<uint8_t> ZipBuilder::build() const
{
	std::vector<uint8_t> out, central;
	offsets.clear();
	for (auto& entry : entries)
	{
		uint32_t localOffset = uint32_t(out.size());
		offsets.push_back(localOffset);
		std::vector<uint8_t> localExtra = entry.localExtra;
		std::vector<uint8_t> centralExtra = entry.centralExtra;
		uint32_t packedField = uint32_t(entry.stored.size());
		uint32_t sizeField = entry.size;
		uint32_t offsetField = localOffset;
		if (useZip64)
		{
			auto wide = zip64Extra(entry.size, entry.stored.size(), localOffset);
			localExtra.insert(localExtra.begin(), wide.begin(), wide.end());
			centralExtra.insert(centralExtra.begin(), wide.begin(), wide.end());
			packedField = sizeField = offsetField = 0xFFFFFFFF;
		}

		putLE32(out, 0x04034b50);
		putLE16(out, useZip64 ? 45 : 20);
		putLE16(out, entry.flags);
		putLE16(out, entry.method);
		putLE16(out, 0);
		putLE16(out, 0x21);
		putLE32(out, entry.crc);
		putLE32(out, packedField);
		putLE32(out, sizeField);
		putLE16(out, uint16_t(entry.name.size()));
		putLE16(out, uint16_t(localExtra.size()));
		out.insert(out.end(), entry.name.begin(), entry.name.end());
		out.insert(out.end(), localExtra.begin(), localExtra.end());
		out.insert(out.end(), entry.stored.begin(), entry.stored.end());

		putLE32(central, 0x02014b50);
		putLE16(central, 20);
		putLE16(central, useZip64 ? 45 : 20);
		putLE16(central, entry.flags);
		putLE16(central, entry.method);
		putLE16(central, 0);
		putLE16(central, 0x21);
		putLE32(central, entry.crc);
		putLE32(central, packedField);
		putLE32(central, sizeField);
		putLE16(central, uint16_t(entry.name.size()));
		putLE16(central, uint16_t(centralExtra.size()));
		putLE16(central, 0);
		putLE16(central, 0);
		putLE16(central, 0);
		putLE32(central, 0);
		putLE32(central, offsetField);
		central.insert(central.end(), entry.name.begin(), entry.name.end());
		central.insert(central.end(), centralExtra.begin(), centralExtra.end());
	}
	uint32_t centralOffset = uint32_t(out.size());
	out.insert(out.end(), central.begin(), central.end());
	uint16_t countField = uint16_t(entries.size());
	uint32_t centralSizeField = uint32_t(central.size());
	uint32_t centralOffsetField = centralOffset;
	if (useZip64)
	{
		uint64_t zip64EndOffset = out.size();
		putLE32(out, 0x06064b50);
		putLE64(out, 44);
		putLE16(out, 45);
		putLE16(out, 45);
		putLE32(out, 0);
		putLE32(out, 0);
		putLE64(out, entries.size());
		putLE64(out, entries.size());
		putLE64(out, central.size());
		putLE64(out, centralOffset);
		putLE32(out, 0x07064b50);
		putLE32(out, 0);
		putLE64(out, zip64EndOffset);
		putLE32(out, 1);
		countField = 0xFFFF;
		centralSizeField = centralOffsetField = 0xFFFFFFFF;
	}
	putLE32(out, 0x06054b50);
	putLE16(out, 0);
	putLE16(out, 0);
	putLE16(out, countField);
	putLE16(out, countField);
	putLE32(out, centralSizeField);
	putLE32(out, centralOffsetField);
	putLE16(out, uint16_t(archiveComment.size()));
	out.insert(out.end(), archiveComment.begin(), archiveComment.end());
	return out;
}

}
