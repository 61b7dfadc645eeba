#pragma once
// Fixture access shared by the decompressor tests.

#include "support/tempdir.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixtures
{

inline std::filesystem::path DataPath(const std::string& name)
{
	return std::filesystem::path(VELMOR_SOURCE_DIR) / "tests/filesystem/data" / name;
}

inline std::vector<uint8_t> Load(const std::string& name)
{
	auto bytes = testsupport::readFile(DataPath(name));
	if (bytes.empty()) throw std::runtime_error("missing fixture " + name);
	return bytes;
}

struct ZipMember
{
	int method = 0;
	int flags = 0;
	uint64_t size = 0;
	std::vector<uint8_t> data;
};

// The first member of a ZIP file, found through the central directory so
// that members written with data descriptors are found too.
inline ZipMember FirstZipMember(const std::vector<uint8_t>& zip)
{
	auto u16 = [&](size_t at) { return uint32_t(zip.at(at) | (zip.at(at + 1) << 8)); };
	auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
	size_t end = zip.size() - 22;
	while (u32(end) != 0x06054B50)
	{
		if (end == 0) throw std::runtime_error("no end of central directory");
		end--;
	}
	size_t central = u32(end + 16);
	ZipMember member;
	member.flags = int(u16(central + 8));
	member.method = int(u16(central + 10));
	uint32_t compressed = u32(central + 20);
	member.size = u32(central + 24);
	size_t local = u32(central + 42);
	size_t data = local + 30 + u16(local + 26) + u16(local + 28);
	member.data.assign(zip.begin() + data, zip.begin() + data + compressed);
	return member;
}

// Bits packed least-significant first, as ZIP's legacy methods read them.
class BitWriter
{
public:
	void put(uint32_t value, int bits)
	{
		for (int i = 0; i < bits; i++)
		{
			if (count == 0) bytes.push_back(0);
			if (value & (1u << i)) bytes.back() |= uint8_t(1 << count);
			count = (count + 1) & 7;
		}
	}
	std::vector<uint8_t> bytes;

private:
	int count = 0;
};

}
