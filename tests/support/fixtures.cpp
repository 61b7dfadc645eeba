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
	out.insert(out.end(), { uint8_t(isIwad ? 'I' : 'P'), 'W', 'A', 'D' });
	putLE32(out, uint32_t(entries.size()));
	size_t dataSize = 0;
	for (auto& entry : entries) dataSize += entry.data.size();
	putLE32(out, uint32_t(12 + dataSize));
	std::vector<uint32_t> offsets;
	for (auto& entry : entries)
	{
		offsets.push_back(uint32_t(out.size()));
		out.insert(out.end(), entry.data.begin(), entry.data.end());
	}
	for (size_t i = 0; i < entries.size(); i++)
	{
		putLE32(out, offsets[i]);
		putLE32(out, uint32_t(entries[i].data.size()));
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

ZipBuilder& ZipBuilder::member(const std::string& name, const std::vector<uint8_t>& data, Method method)
{
	entries.push_back({ name, data, method });
	return *this;
}

ZipBuilder& ZipBuilder::member(const std::string& name, const std::string& text, Method method)
{
	return member(name, std::vector<uint8_t>(text.begin(), text.end()), method);
}

std::vector<uint8_t> ZipBuilder::build() const
{
	std::vector<uint8_t> out, central;
	for (auto& entry : entries)
	{
		uint32_t crc = uint32_t(crc32(0, entry.data.data(), uInt(entry.data.size())));
		std::vector<uint8_t> packed = entry.method == Deflated ? rawDeflate(entry.data) : entry.data;
		uint32_t localOffset = uint32_t(out.size());

		putLE32(out, 0x04034b50);
		putLE16(out, 20);
		putLE16(out, 0);
		putLE16(out, entry.method);
		putLE16(out, 0);
		putLE16(out, 0x21);
		putLE32(out, crc);
		putLE32(out, uint32_t(packed.size()));
		putLE32(out, uint32_t(entry.data.size()));
		putLE16(out, uint16_t(entry.name.size()));
		putLE16(out, 0);
		out.insert(out.end(), entry.name.begin(), entry.name.end());
		out.insert(out.end(), packed.begin(), packed.end());

		putLE32(central, 0x02014b50);
		putLE16(central, 20);
		putLE16(central, 20);
		putLE16(central, 0);
		putLE16(central, entry.method);
		putLE16(central, 0);
		putLE16(central, 0x21);
		putLE32(central, crc);
		putLE32(central, uint32_t(packed.size()));
		putLE32(central, uint32_t(entry.data.size()));
		putLE16(central, uint16_t(entry.name.size()));
		putLE16(central, 0);
		putLE16(central, 0);
		putLE16(central, 0);
		putLE16(central, 0);
		putLE32(central, 0);
		putLE32(central, localOffset);
		central.insert(central.end(), entry.name.begin(), entry.name.end());
	}
	uint32_t centralOffset = uint32_t(out.size());
	out.insert(out.end(), central.begin(), central.end());
	putLE32(out, 0x06054b50);
	putLE16(out, 0);
	putLE16(out, 0);
	putLE16(out, uint16_t(entries.size()));
	putLE16(out, uint16_t(entries.size()));
	putLE32(out, uint32_t(central.size()));
	putLE32(out, centralOffset);
	putLE16(out, 0);
	return out;
}

}
